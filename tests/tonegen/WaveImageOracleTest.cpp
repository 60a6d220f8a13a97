// Whole images built by TToneGen in each fast variant against the Reference variant's image,
// byte for byte, over random parameter sets. The seed is printed; set QMV_SEED to replay a run.

#include <iostream>
#include <optional>
#include <tuple>

#include <gtest/gtest.h>

#include "Exceptions.h"
#include "RandomBuild.h"
#include "SynthesisTestSupport.h"
#include "ToneGenProbe.h"

namespace {

// Drives the component and the reference build with the same random parameters and demands the
// same outcome: equal bytes, or the same kind of exception. Run turns a build into an Outcome,
// Compare does both builds and words the first mismatch, and the fixture selects the fast variant
// before the component is used. Seeds are derived from one base by shard and variant, so the
// printed base replays the same sets.
enum class Outcome { Built, ZeroDivide, InvalidOp };

// Other exceptions pass through and fail the test, so an unexpected kind is not mistaken for a
// known outcome.
template <typename Build> Outcome Run(Build&& build) {
    try {
        build();
        return Outcome::Built;
    } catch (const platform::EZeroDivide&) {
        return Outcome::ZeroDivide;
    } catch (const platform::EInvalidOp&) {
        return Outcome::InvalidOp;
    }
}

// Builds b with the component and literally; returns a failure message or "".
std::string Compare(TToneGenProbe& tg, const tonegen::reference::Build& b) {
    tg.SetResolution(b.Resolution);
    tg.SetQuality(b.Quality);
    tg.SetStereo(b.Stereo);
    tg.SetDuration(b.Duration);
    tg.SetFrequency(b.Tone.Frequency);
    tg.SetWaveform(b.Tone.Waveform);
    tg.SetAMMultiplier(b.Tone.AMUseMultiplier);
    // All eight levels are set, silent ones too, because the component is reused and would keep
    // levels of the set before.
    for (std::size_t i = 0; i < 8; ++i) {
        tg.SetAMParameter(static_cast<TTGAMLevel>(i), b.Tone.AMFrequencies[i],
                          b.Tone.AMAmplitudes[i], b.Tone.AMWaveforms[i]);
    }
    tg.SetAttack(b.Shape.Attack);
    tg.SetHold(b.Shape.Hold);
    tg.SetDecay(b.Shape.Decay);
    tg.SetSustain(b.Shape.Sustain);
    tg.SetRelease(b.Shape.Release);

    // The returned flag is not looked at here; a build that runs out of memory leaves a null
    // buffer, which is reported below as a size difference.
    const Outcome built = Run([&] { tg.CreateWaveform(b.Envelope ? tgTrue : tgFalse); });
    std::vector<std::uint8_t> expected;
    const Outcome literal = Run([&] { tonegen::reference::Image(b, expected); });
    if (built != literal) {
        return "the outcomes differ";
    }
    if (built != Outcome::Built) {
        // A build that raises leaves no image behind.
        return tg.GetDataBuffer() == nullptr && tg.GetDataSize() == 0 ? ""
                                                                      : "an image after a raise";
    }
    const std::uint8_t* image = tg.GetDataBuffer();
    if (image == nullptr || static_cast<std::size_t>(tg.GetDataSize()) != expected.size()) {
        return "the sizes differ";
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (image[i] != expected[i]) {
            return "first difference at byte " + std::to_string(i) + ": " +
                   std::to_string(image[i]) + " instead of " + std::to_string(expected[i]);
        }
    }
    return "";
}

// Shards of the random sets, each its own test case so that they run in parallel, in every fast
// variant the CPU has.
class WaveImageOracle : public testing::TestWithParam<std::tuple<int, tonegen::Variant>> {
  protected:
    // Runs before the test body; after GTEST_SKIP the body is left out and FVariant stays empty.
    void SetUp() override {
        if (!tonegen::CpuRuns(std::get<1>(GetParam()))) {
            GTEST_SKIP() << "this CPU has no " << tonegen::VariantName(std::get<1>(GetParam()));
        }
        FVariant.emplace(std::get<1>(GetParam()));
    }
    // Optional because the scope may start only once the CPU check has passed; it ends with the
    // fixture.
    std::optional<synthtest::VariantScope> FVariant;
};

TEST_P(WaveImageOracle, RandomBuildsMatchTheReference) {
    const auto [shard, variant] = GetParam();
    // Shards 0 to 9 take offsets 0 to 9 for Avx2 and 100 to 109 otherwise, so the two ranges do
    // not overlap.
    const std::uint64_t seed = oracle::BaseSeed() + static_cast<std::uint64_t>(shard) +
                               (variant == tonegen::Variant::Avx2 ? 0 : 100);
    std::cout << "QMV_SEED base " << oracle::BaseSeed() << ", shard seed " << seed << "\n";
    RecordProperty("seed", std::to_string(seed));
    oracle::RandomBuilds random(seed);
    // One component serves all 125 sets, so a build also starts from what the last one left, be it
    // an image or a raise.
    TToneGenProbe tg;
    for (int i = 0; i < 125; ++i) {
        const tonegen::reference::Build build = random.Next(10, 200);
        const std::string failure = Compare(tg, build);
        ASSERT_EQ(failure, "") << "set " << i << " of seed " << seed << ": "
                               << oracle::Describe(build);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, WaveImageOracle,
                         testing::Combine(testing::Range(0, 10),
                                          testing::ValuesIn(synthtest::FastVariants)),
                         [](const auto& param) {
                             // The shard number and the variant name together make the test name
                             // unique, as the framework requires.
                             return std::to_string(std::get<0>(param.param)) +
                                    tonegen::VariantName(std::get<1>(param.param));
                         });

TEST(WaveImageOracleLong, LongTonesMatchTheReference) {
    const std::uint64_t seed = oracle::BaseSeed() + 1000;
    std::cout << "QMV_SEED base " << oracle::BaseSeed() << ", seed " << seed << "\n";
    oracle::RandomBuilds random(seed);
    // No VariantScope is set here, so these tones are built by the variant that is active by
    // default.
    TToneGenProbe tg;
    for (int i = 0; i < 3; ++i) {
        tonegen::reference::Build build = random.Next(2000, 6000);
        // Leaves at most three partials to build for a long tone: the main tone and the first two
        // levels.
        for (std::size_t level = 2; level < 8; ++level) {
            build.Tone.AMAmplitudes[level] = 0;
        }
        const std::string failure = Compare(tg, build);
        ASSERT_EQ(failure, "") << "seed " << seed << ": " << oracle::Describe(build);
    }
    // The longest tone, where period numbers grow largest.
    tonegen::reference::Build longest;
    longest.Resolution = tg8Bit;
    longest.Quality = tgLoQ;
    longest.Duration = 32767;
    // 32.767 s at 19997 Hz make about 655000 periods, so an error that grows with the period
    // number has room to show.
    longest.Tone.Frequency = 19997;
    longest.Tone.Waveform = tgSquare;
    longest.Tone.AMAmplitudes[0] = 40;
    longest.Tone.AMWaveforms[0] = tgSawtooth;
    longest.Tone.AMFrequencies[0] = 0.0173f;
    longest.Envelope = true;
    EXPECT_EQ(Compare(tg, longest), "") << oracle::Describe(longest);
}

} // namespace
