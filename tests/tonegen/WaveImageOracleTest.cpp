// Whole images built by TToneGen against the literal rules, byte for byte, over random
// parameter sets. The seed is printed; set QMV_SEED to replay a run.

#include <iostream>
#include <tuple>

#include <gtest/gtest.h>

#include "Exceptions.h"
#include "RandomBuild.h"
#include "SynthesisTestSupport.h"

namespace {

class TOracleProbe : public TToneGen {
  public:
    TOracleProbe() : TToneGen(nullptr) {}
    using TToneGen::CreateWaveform;
};

enum class Outcome { Built, ZeroDivide, InvalidOp };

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
std::string Compare(TOracleProbe& tg, const oracle::LiteralBuild& b) {
    tg.SetResolution(b.Resolution);
    tg.SetQuality(b.Quality);
    tg.SetStereo(b.Stereo);
    tg.SetDuration(b.Duration);
    tg.SetFrequency(b.Tone.Frequency);
    tg.SetWaveform(b.Tone.Waveform);
    tg.SetAMMultiplier(b.Tone.AMUseMultiplier);
    for (std::size_t i = 0; i < 8; ++i) {
        tg.SetAMParameter(static_cast<TTGAMLevel>(i), b.Tone.AMFrequencies[i],
                          b.Tone.AMAmplitudes[i], b.Tone.AMWaveforms[i]);
    }
    tg.SetAttack(b.Shape.Attack);
    tg.SetHold(b.Shape.Hold);
    tg.SetDecay(b.Shape.Decay);
    tg.SetSustain(b.Shape.Sustain);
    tg.SetRelease(b.Shape.Release);

    const Outcome built = Run([&] { tg.CreateWaveform(b.Envelope ? tgTrue : tgFalse); });
    std::vector<std::uint8_t> expected;
    const Outcome literal = Run([&] { oracle::LiteralImage(b, expected); });
    if (built != literal) {
        return "the outcomes differ";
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

// Shards of the random sets, each its own test case so that they run in parallel, with the
// CPU's extensions and without them.
class WaveImageOracle : public testing::TestWithParam<std::tuple<int, bool>> {
  protected:
    synthtest::CpuExtensionsScope FExtensions{std::get<1>(GetParam())};
};

TEST_P(WaveImageOracle, RandomBuildsMatchTheLiteralRules) {
    const auto [shard, extensions] = GetParam();
    const std::uint64_t seed =
        oracle::BaseSeed() + static_cast<std::uint64_t>(shard) + (extensions ? 0 : 100);
    std::cout << "QMV_SEED base " << oracle::BaseSeed() << ", shard seed " << seed << "\n";
    RecordProperty("seed", std::to_string(seed));
    oracle::RandomBuilds random(seed);
    TOracleProbe tg;
    for (int i = 0; i < 125; ++i) {
        const oracle::LiteralBuild build = random.Next(10, 200);
        const std::string failure = Compare(tg, build);
        ASSERT_EQ(failure, "") << "set " << i << " of seed " << seed << ": "
                               << oracle::Describe(build);
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, WaveImageOracle,
                         testing::Combine(testing::Range(0, 10), testing::Bool()),
                         [](const auto& param) {
                             return std::to_string(std::get<0>(param.param)) +
                                    synthtest::ExtensionsName(std::get<1>(param.param));
                         });

TEST(WaveImageOracleLong, LongTonesMatchTheLiteralRules) {
    const std::uint64_t seed = oracle::BaseSeed() + 1000;
    std::cout << "QMV_SEED base " << oracle::BaseSeed() << ", seed " << seed << "\n";
    oracle::RandomBuilds random(seed);
    TOracleProbe tg;
    for (int i = 0; i < 3; ++i) {
        oracle::LiteralBuild build = random.Next(2000, 6000);
        for (std::size_t level = 2; level < 8; ++level) {
            build.Tone.AMAmplitudes[level] = 0;
        }
        const std::string failure = Compare(tg, build);
        ASSERT_EQ(failure, "") << "seed " << seed << ": " << oracle::Describe(build);
    }
    // The longest tone, where period numbers grow largest.
    oracle::LiteralBuild longest;
    longest.Resolution = tg8Bit;
    longest.Quality = tgLoQ;
    longest.Duration = 32767;
    longest.Tone.Frequency = 19997;
    longest.Tone.Waveform = tgSquare;
    longest.Tone.AMAmplitudes[0] = 40;
    longest.Tone.AMWaveforms[0] = tgSawtooth;
    longest.Tone.AMFrequencies[0] = 0.0173f;
    longest.Envelope = true;
    EXPECT_EQ(Compare(tg, longest), "") << oracle::Describe(longest);
}

} // namespace
