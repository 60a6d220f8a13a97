// The face of synthesis against the Reference variant's whole image: its samples are the image's
// data chunk and the one WAV header writer gives the image's header, byte for byte, over random
// parameter sets in every variant. The seed is printed; set QMV_SEED to replay a run.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Exceptions.h"
#include "RandomBuild.h"
#include "SynthesisTestSupport.h"
#include "ToneSamples.h"
#include "WaveHeader.h"

namespace {

// Checks MakeToneSamples, which returns bare samples, against the reference image, which wraps
// them in a header and a tail. SpecOf carries a random build over to a ToneSpec, Outcome reduces
// each side to its bytes or the name of its exception, and the test then matches sample bytes and
// header in turn. The envelope is handed over only when the build asks for it, so a spec without
// one means a plain tone.
tonegen::ToneSpec SpecOf(const tonegen::reference::Build& build) {
    tonegen::ToneSpec spec;
    spec.Tone = build.Tone;
    spec.Duration = build.Duration;
    spec.Resolution = build.Resolution;
    spec.Quality = build.Quality;
    spec.Stereo = build.Stereo;
    if (build.Envelope) {
        spec.Envelope = build.Shape;
    }
    return spec;
}

// What a build gives: its bytes, or the name of what it raised.
template <typename Build> std::string Outcome(Build&& build, std::vector<std::uint8_t>& bytes) {
    try {
        build(bytes);
        return "built";
    } catch (const platform::EZeroDivide&) {
        return "EZeroDivide";
    } catch (const platform::EInvalidOp&) {
        return "EInvalidOp";
    }
}

class ToneSamplesFace : public testing::TestWithParam<tonegen::Variant> {};

TEST_P(ToneSamplesFace, SamplesAndHeaderAreTheReferenceImage) {
    const tonegen::Variant variant = GetParam();
    if (!tonegen::CpuRuns(variant)) {
        GTEST_SKIP() << "this CPU has no " << tonegen::VariantName(variant);
    }
    // The offset of 2000 and the variant's number give each variant its own random sets.
    const std::uint64_t seed = oracle::BaseSeed() + 2000 + static_cast<std::uint64_t>(variant);
    std::cout << "QMV_SEED base " << oracle::BaseSeed() << ", seed " << seed << "\n";
    oracle::RandomBuilds random(seed);
    for (int i = 0; i < 80; ++i) {
        const tonegen::reference::Build build = random.Next(10, 150);
        const tonegen::ToneSpec spec = SpecOf(build);
        const std::string what = "set " + std::to_string(i) + ": " + oracle::Describe(build);

        std::vector<std::uint8_t> image;
        std::vector<std::uint8_t> samples;
        const std::string literal =
            Outcome([&](auto& bytes) { tonegen::reference::Image(build, bytes); }, image);
        const std::string made =
            Outcome([&](auto& bytes) { bytes = tonegen::MakeToneSamples(spec, variant); }, samples);
        ASSERT_EQ(made, literal) << what;
        // Both sides raised the same exception, so there are no bytes to compare.
        if (made != "built") {
            continue;
        }
        // n counts the data chunk alone. The image adds 44 header bytes before it and TGTailSize
        // bytes after it; the samples must come without either.
        const auto n = static_cast<std::size_t>(tonegen::SampleBytes(spec));
        ASSERT_EQ(image.size(), 44 + n + TGTailSize) << what;
        ASSERT_EQ(samples.size(), n) << what;
        // The size checks above keep this range inside the image. The tail bytes are not compared.
        ASSERT_TRUE(std::equal(samples.begin(), samples.end(), image.begin() + 44)) << what;

        const tonegen::SampleFormat format = tonegen::FormatOf(spec);
        // The header is made from the spec's format alone, so the comparison also ties FormatOf to
        // the channels, rate and sample size the reference writes.
        const platform::WaveFormat wave{
            .Channels = static_cast<std::uint16_t>(format.Channels()),
            .SampleRate = static_cast<std::uint32_t>(format.Rate),
            .BitsPerSample = static_cast<std::uint16_t>(8 * format.BytesPerSample())};
        const std::vector<std::uint8_t> header =
            platform::WaveHeader(wave, static_cast<std::uint32_t>(n));
        ASSERT_EQ(header, std::vector<std::uint8_t>(image.begin(), image.begin() + 44)) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ToneSamplesFace,
                         testing::Values(tonegen::Variant::Reference, tonegen::Variant::Scalar,
                                         tonegen::Variant::Avx2),
                         [](const auto& param) { return tonegen::VariantName(param.param); });

} // namespace
