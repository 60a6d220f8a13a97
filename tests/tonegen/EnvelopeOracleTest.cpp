// Each fast variant's envelope against the Reference variant, byte for byte: hand-picked envelopes
// on every layout, then random envelopes on random data (left and right differing, so the read and
// write of whole frames is checked too). The seed is printed; set QMV_SEED to replay a run.

#include <algorithm>
#include <cstring>
#include <iostream>

#include <gtest/gtest.h>

#include "Envelope.h"
#include "RandomBuild.h"
#include "SynthesisTestSupport.h"

namespace {

std::string Mismatch(const std::vector<std::uint8_t>& data, std::int32_t size,
                     const tonegen::SampleFormat& format,
                     const tonegen::EnvelopeParameters& envelope, tonegen::Variant variant) {
    std::vector<std::uint8_t> fast = data;
    std::vector<std::uint8_t> expected = data;
    tonegen::ApplyEnvelope(fast.data(), size, format, envelope, variant);
    tonegen::reference::ApplyEnvelope(expected.data(), size, format, envelope);
    const auto diff = std::mismatch(fast.begin(), fast.end(), expected.begin());
    if (diff.first == fast.end()) {
        return "";
    }
    return "first difference at byte " + std::to_string(diff.first - fast.begin()) + " of " +
           std::to_string(size) + (format.Bits16 ? ", 16-bit" : ", 8-bit") +
           (format.Stereo ? " stereo" : " mono") + ", envelope " + std::to_string(envelope.Attack) +
           "/" + std::to_string(envelope.Hold) + "/" + std::to_string(envelope.Decay) + "/" +
           std::to_string(envelope.Sustain) + "/" + std::to_string(envelope.Release);
}

std::vector<std::uint8_t> RandomData(oracle::RandomBuilds& random, std::int32_t size) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size + synthtest::Tail));
    for (std::size_t i = 0; i < data.size(); i += 8) {
        const std::uint64_t bits = random.Bits();
        std::memcpy(data.data() + i, &bits, std::min<std::size_t>(8, data.size() - i));
    }
    return data;
}

// Each case runs in every fast variant the CPU has.
class EnvelopeOracle : public testing::TestWithParam<tonegen::Variant> {
  protected:
    void SetUp() override {
        if (!tonegen::CpuRuns(GetParam())) {
            GTEST_SKIP() << "this CPU has no " << tonegen::VariantName(GetParam());
        }
    }
};

TEST_P(EnvelopeOracle, HandPickedEnvelopesOnEveryLayout) {
    const tonegen::EnvelopeParameters envelopes[] = {
        {10, 5, 20, 50, 30},
        {0, 0, 0, 0, 0},
        {0, 0, 0, 50, 0},
        {50, 0, 0, 50, 70},
        {50, 50, 50, 50, 0},
        {100, 0, 0, 50, 0},
        {10, 5, 20, 50, 0},
        {10, 5, 20, 100, 30},
        {0, 0, 0, 100, 100},
        {1, 1, 1, 1, 1},
        {33, 33, 33, 0, 0},
        {100, 100, 100, 100, 100},
        {10, 5, 20, 25, 30},
        {10, 5, 20, 75, 30},
        {10, 5, 20, 0, 30},
        {40, 0, 30, 99, 30},
        // Sustain levels no setter lets through: gains far above 1, and below 0.
        {10, 5, 20, 5000, 30},
        {10, 5, 20, -300, 30},
        {0, 0, 0, 32767, 0},
        // A gain of -1 takes full scale below to one past the top, which wraps.
        {0, 0, 0, -100, 0},
        {0, 0, 0, -100, 50},
    };
    oracle::RandomBuilds random(7);
    for (const bool bits16 : {true, false}) {
        for (const bool stereo : {false, true}) {
            for (const std::int32_t duration : {10, 15, 100}) {
                const tonegen::SampleFormat format = synthtest::Format(bits16, false, stereo);
                const std::int32_t size =
                    tonegen::SampleDataSize(format, static_cast<std::int16_t>(duration));
                // Random samples, and samples at the two ends of the scale, where products
                // reach the lane's limits.
                const std::vector<std::uint8_t> noise = RandomData(random, size);
                std::vector<std::uint8_t> extremes(noise.size());
                for (std::size_t i = 0; i < extremes.size(); ++i) {
                    // Frames alternate the lowest and the highest sample.
                    const bool lowest = i / static_cast<std::size_t>(format.FrameSize()) % 2 == 0;
                    const bool upperByte = bits16 && i % 2 == 1;
                    extremes[i] = lowest ? (upperByte ? 0x80 : 0x00) : (upperByte ? 0x7F : 0xFF);
                }
                const std::vector<std::uint8_t>* const cases[] = {&noise, &extremes};
                for (const std::vector<std::uint8_t>* data : cases) {
                    for (const tonegen::EnvelopeParameters& envelope : envelopes) {
                        EXPECT_EQ(Mismatch(*data, size, format, envelope, GetParam()), "");
                    }
                }
            }
        }
    }
}

TEST_P(EnvelopeOracle, RandomEnvelopesOnRandomData) {
    const std::uint64_t seed = oracle::BaseSeed() + 2000;
    std::cout << "QMV_SEED base " << oracle::BaseSeed() << ", seed " << seed << "\n";
    RecordProperty("seed", std::to_string(seed));
    oracle::RandomBuilds random(seed);
    for (int i = 0; i < 2000; ++i) {
        const tonegen::SampleFormat format =
            synthtest::Format(random.Chance(0.5), true, random.Chance(0.5));
        const std::int32_t size = random.Chance(0.2) ? random.Int(1, 64) : random.LogInt(1, 40000);
        const auto share = [&] {
            return static_cast<std::int16_t>(random.Chance(0.3) ? 0 : random.Int(0, 100));
        };
        const tonegen::EnvelopeParameters envelope{share(), share(), share(), share(), share()};
        const std::vector<std::uint8_t> data = RandomData(random, size);
        ASSERT_EQ(Mismatch(data, size, format, envelope, GetParam()), "")
            << "set " << i << " of seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Fast, EnvelopeOracle, testing::ValuesIn(synthtest::FastVariants),
                         [](const auto& param) { return tonegen::VariantName(param.param); });

} // namespace
