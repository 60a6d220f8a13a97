// The sample layout, data sizes and the partial list that the parameters make.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Exceptions.h"
#include "SynthesisTestSupport.h"

namespace {

using tonegen::MakeSampleFormat;
using tonegen::SampleDataSize;

// Checks how tone parameters become numbers, before samples are made. MakeSampleFormat and
// SampleDataSize turn resolution, quality, stereo and duration into a layout and a byte count.
// MakePartial then derives one partial from a tone, index 0 being the main tone and 1 to 8 the AM
// levels, and ShapePartial turns a partial and a format into the constants of its waveform. The
// tests are tables whose row name appears in the failure message, and they share no state, so they
// can run in any order.
TEST(SynthesisFormat, LayoutAndDataSize) {
    struct Case {
        const char* Name;
        TTGResolution Resolution;
        TTGQuality Quality;
        TTGBool Stereo;
        std::int16_t Duration;
        int FrameSize;
        std::int32_t Rate;
        // The byte that stands for silence: 0 for signed 16-bit samples, 0x80 for 8-bit ones,
        // whose zero line lies at 128.
        std::uint8_t Fill;
        std::int32_t Size;
    };
    // The expected sizes truncate one channel's bytes first and double them for stereo afterwards.
    // 15 ms at 44100 Hz is 661.5 frames: 16-bit mono takes 1323 bytes, which ends inside a frame,
    // and 8-bit mono takes 661. 8-bit stereo is therefore 2 x 661 = 1322, not 1323.
    const Case cases[] = {
        {"default tone", tg16Bit, tgHiQ, tgFalse, 100, 2, 96000, 0x00, 19200},
        {"15 ms LoQ 16-bit mono is odd", tg16Bit, tgLoQ, tgFalse, 15, 2, 44100, 0x00, 1323},
        {"15 ms LoQ 16-bit stereo", tg16Bit, tgLoQ, tgTrue, 15, 4, 44100, 0x00, 2646},
        {"15 ms LoQ 8-bit mono truncates", tg8Bit, tgLoQ, tgFalse, 15, 1, 44100, 0x80, 661},
        {"15 ms LoQ 8-bit stereo", tg8Bit, tgLoQ, tgTrue, 15, 2, 44100, 0x80, 1322},
        {"10 ms HiQ 8-bit", tg8Bit, tgHiQ, tgFalse, 10, 1, 96000, 0x80, 960},
        {"longest stereo image", tg16Bit, tgHiQ, tgTrue, 32767, 4, 96000, 0x00, 12582528},
        {"any other resolution is 8-bit", static_cast<TTGResolution>(7), tgHiQ, tgFalse, 10, 1,
         96000, 0x80, 960},
        {"any other quality is 44100 Hz", tg16Bit, static_cast<TTGQuality>(9), tgFalse, 10, 2,
         44100, 0x00, 882},
        {"any non-zero stereo is two channels", tg16Bit, tgHiQ, 5, 10, 4, 96000, 0x00, 3840},
    };
    for (const Case& c : cases) {
        const tonegen::SampleFormat format = MakeSampleFormat(c.Resolution, c.Quality, c.Stereo);
        EXPECT_EQ(format.FrameSize(), c.FrameSize) << c.Name;
        EXPECT_EQ(format.Rate, c.Rate) << c.Name;
        EXPECT_EQ(format.FillByte(), c.Fill) << c.Name;
        EXPECT_EQ(SampleDataSize(format, c.Duration), c.Size) << c.Name;
    }
}

// Sets up level 1, which lives at array index 0 and is read back with MakePartial(tone, 1). Its
// amplitude of 50 keeps the sum of levels below 100, so no scaling takes part in the frequency
// tests.
tonegen::ToneParameters LevelTone(std::int16_t frequency, float factor, TTGBool multiplier) {
    tonegen::ToneParameters tone = synthtest::MainTone(frequency, tgSine);
    tone.AMAmplitudes[0] = 50;
    tone.AMFrequencies[0] = factor;
    tone.AMUseMultiplier = multiplier;
    return tone;
}

TEST(SynthesisPartials, AmplitudesMix) {
    struct Case {
        const char* Name;
        std::array<std::int16_t, 8> Levels;
        std::int32_t Main;
        std::array<std::int32_t, 8> Expected;
    };
    // The main tone gets 100 minus the unscaled sum of the levels, so it goes negative when they
    // exceed 100. In that case each level becomes level x 100 / sum, truncated: 100 and 50 give
    // 10000 / 150 = 66 and 5000 / 150 = 33, while the main tone gets 100 - 150 = -50. A negative
    // level lowers the sum, which lifts the main tone above 100.
    const Case cases[] = {
        {"all levels silent", {}, 100, {}},
        {"levels leave the rest to the main tone",
         {10, 20, 0, 0, 0, 0, 0, 5},
         65,
         {10, 20, 0, 0, 0, 0, 0, 5}},
        {"levels that add up to 100 silence the main tone", {60, 40}, 0, {60, 40}},
        {"a sum of 150 scales the levels", {100, 50}, -50, {66, 33}},
        {"eight full levels",
         {100, 100, 100, 100, 100, 100, 100, 100},
         -700,
         {12, 12, 12, 12, 12, 12, 12, 12}},
        {"a negative level raises the main tone", {-50}, 150, {-50}},
        {"an unclamped level amplitude", {150}, -50, {100}},
    };
    for (const Case& c : cases) {
        tonegen::ToneParameters tone = synthtest::MainTone(440, tgSine);
        tone.AMAmplitudes = c.Levels;
        EXPECT_EQ(tonegen::MakePartial(tone, 0).Amplitude, c.Main) << c.Name;
        EXPECT_EQ(tonegen::MakePartial(tone, 0).Frequency, 440) << c.Name;
        // Partial numbers run one ahead of the array index, because partial 0 is the main tone.
        for (int level = 0; level < 8; ++level) {
            EXPECT_EQ(tonegen::MakePartial(tone, level + 1).Amplitude,
                      c.Expected[static_cast<std::size_t>(level)])
                << c.Name << ", level " << level + 1;
        }
    }
}

TEST(SynthesisPartials, LevelFrequencies) {
    struct Case {
        const char* Name;
        std::int16_t Frequency;
        float Factor;
        TTGBool Multiplier;
        std::int32_t Expected;
    };
    // The largest float below 2^63. Floats of this size are 2^39 apart, so its low 16 bits are
    // zero and the row that uses it expects 0.
    const float below2To63 = std::nextafter(9.223372036854775808e18f, 0.0f);
    // With the multiplier, factor x main frequency is truncated and clamped to 20..20000. The
    // clamp must come before any narrowing: 20000 x 3.3 = 66000 would otherwise keep its low 16
    // bits and turn into 464. Without the multiplier there is no clamp: the value is truncated
    // toward zero and its low 16 bits are read as signed, so 70000 gives 70000 - 65536 = 4464 and
    // 40000 gives -25536.
    const Case cases[] = {
        {"a factor of the main frequency", 440, 1.5f, tgTrue, 660},
        {"the product truncates", 441, 0.5f, tgTrue, 220},
        {"the product is clamped at 20000", 20000, 4.0f, tgTrue, 20000},
        {"the clamp sees the whole product", 20000, 3.3f, tgTrue, 20000},
        {"the product is clamped at 20", 30, 0.5f, tgTrue, 20},
        {"a negative factor is clamped to 20", 440, -2.0f, tgTrue, 20},
        {"a huge product that still fits 64 bits", 440, 1e16f, tgTrue, 20000},
        {"any non-zero truth value multiplies", 440, 2.0f, 7, 880},
        {"Hz truncate", 440, 1234.9f, tgFalse, 1234},
        {"0.5 Hz truncate to silence", 440, 0.5f, tgFalse, 0},
        {"Hz keep their low 16 bits", 440, 70000.0f, tgFalse, 4464},
        {"Hz above 32767 turn negative", 440, 40000.0f, tgFalse, -25536},
        {"negative Hz truncate toward zero", 440, -3.7f, tgFalse, -3},
        {"just below 2^63 Hz", 440, below2To63, tgFalse, 0},
        {"-2^63 Hz fits", 440, -9.223372036854775808e18f, tgFalse, 0},
    };
    for (const Case& c : cases) {
        const tonegen::Partial level =
            tonegen::MakePartial(LevelTone(c.Frequency, c.Factor, c.Multiplier), 1);
        EXPECT_EQ(level.Frequency, c.Expected) << c.Name;
    }
}

TEST(SynthesisPartials, LevelFrequencyWithoutIntegerFormIsInvalid) {
    struct Case {
        const char* Name;
        float Factor;
        TTGBool Multiplier;
        std::int16_t Amplitude;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each value has no signed 64-bit integer form once truncated. The range is checked on the
    // product, not on the factor: 1e17 would fit by itself, but 440 x 1e17 = 4.4e19 lies past
    // 2^63, about 9.22e18. The last row shows that the conversion happens even when the amplitude
    // is 0, so a silent level can still make a tone fail.
    const Case cases[] = {
        {"NaN Hz", nan, tgFalse, 50},
        {"infinite Hz", inf, tgFalse, 50},
        {"minus infinite Hz", -inf, tgFalse, 50},
        {"2^63 Hz", 9.223372036854775808e18f, tgFalse, 50},
        {"-1e19 Hz", -1e19f, tgFalse, 50},
        {"NaN factor", nan, tgTrue, 50},
        {"a product past 2^63", 1e17f, tgTrue, 50},
        {"an infinite factor", inf, tgTrue, 50},
        {"even a silent level", nan, tgTrue, 0},
    };
    for (const Case& c : cases) {
        tonegen::ToneParameters tone = LevelTone(440, c.Factor, c.Multiplier);
        tone.AMAmplitudes[0] = c.Amplitude;
        // Written out instead of using EXPECT_THROW because the message text is checked too. An
        // exception of another type is not caught here and fails the test through the framework.
        try {
            tonegen::MakePartial(tone, 1);
            ADD_FAILURE() << c.Name << ": no exception";
        } catch (const platform::EInvalidOp& error) {
            EXPECT_STREQ(error.what(), "Invalid floating point operation") << c.Name;
        }
    }
}

TEST(SynthesisPartials, WaveformsAndSounding) {
    tonegen::ToneParameters tone = synthtest::MainTone(440, tgSquare);
    // Values outside the named waveforms must pass through unchanged; the synthesis decides later
    // what they sound like.
    tone.AMWaveforms = {tgSine,
                        tgSquare,
                        tgTriangle,
                        tgSawtooth,
                        tgNoise,
                        static_cast<TTGWave>(5),
                        static_cast<TTGWave>(200),
                        tgSine};
    EXPECT_EQ(tonegen::MakePartial(tone, 0).Wave, tgSquare);
    for (int level = 0; level < 8; ++level) {
        EXPECT_EQ(tonegen::MakePartial(tone, level + 1).Wave,
                  tone.AMWaveforms[static_cast<std::size_t>(level)])
            << "level " << level + 1;
    }

    struct Case {
        std::int32_t Amplitude;
        std::int32_t Frequency;
        bool Sounds;
    };
    // Both amplitude and frequency must be above 0. This is what silences a main tone pushed below
    // 0 by loud levels, and a level whose Hz value truncated to 0 or wrapped to a negative number.
    const Case cases[] = {
        {1, 1, true}, {0, 440, false}, {-5, 440, false}, {50, 0, false}, {50, -3, false}};
    for (const Case& c : cases) {
        tonegen::Partial partial;
        partial.Amplitude = c.Amplitude;
        partial.Frequency = c.Frequency;
        EXPECT_EQ(partial.Sounds(), c.Sounds) << c.Amplitude << " % at " << c.Frequency << " Hz";
    }
}

TEST(SynthesisPartials, ShapeConstants) {
    struct Case {
        const char* Name;
        TTGWave Wave;
        std::int32_t Amplitude;
        std::int32_t Frequency;
        bool Bits16;
        bool HiQ;
        double Span;
        double Low;
        double T;
        std::int64_t Half;
    };
    // Span is the amplitude's percentage of 65534 in 16-bit or 254 in 8-bit, so 33 % gives
    // 21626.22 or 83.82, and Low is minus half of it. T is rate / frequency and keeps its
    // fraction. Half is T rounded to a whole number and then halved with truncation: 218.18 gives
    // 218 and 109, and 1.5 gives 2 and 1.
    const Case cases[] = {
        {"default sine", tgSine, 100, 440, true, true, 65534, -32767, 96000.0 / 440, 109},
        {"262 Hz square", tgSquare, 100, 262, true, true, 65534, -32767, 96000.0 / 262, 183},
        {"amplitude 33, 16-bit", tgSquare, 33, 440, true, true, 21626.22, -10813.11, 96000.0 / 440,
         109},
        {"amplitude 33, 8-bit", tgSquare, 33, 440, false, true, 83.82, -41.91, 96000.0 / 440, 109},
        {"half rounds the period", tgSquare, 100, 441, true, false, 65534, -32767, 100.0, 50},
        {"T of 1.5 gives half 1", tgTriangle, 100, 29400, true, false, 65534, -32767, 1.5, 1},
    };
    for (const Case& c : cases) {
        tonegen::Partial partial;
        partial.Amplitude = c.Amplitude;
        partial.Frequency = c.Frequency;
        partial.Wave = c.Wave;
        const tonegen::PartialShape shape =
            tonegen::ShapePartial(partial, synthtest::Format(c.Bits16, c.HiQ, false));
        EXPECT_DOUBLE_EQ(shape.Span, c.Span) << c.Name;
        EXPECT_DOUBLE_EQ(shape.Low, c.Low) << c.Name;
        EXPECT_DOUBLE_EQ(shape.T, c.T) << c.Name;
        EXPECT_EQ(shape.Half, c.Half) << c.Name;
    }
}

TEST(SynthesisPartials, TriangleWithoutHalfPeriodDividesByZero) {
    tonegen::Partial partial;
    partial.Amplitude = 100;
    // T is 44100 / 29401 = 1.49995, which rounds to 1, and 1 / 2 truncates to a Half of 0. At
    // 29400 Hz T is exactly 1.5, rounds to 2 and leaves a Half of 1, so this is the first whole
    // frequency that fails at this rate.
    partial.Frequency = 29401; // T just below 1.5 at 44100 Hz
    partial.Wave = tgTriangle;
    const tonegen::SampleFormat loQ = synthtest::Format(true, false, false);
    try {
        tonegen::ShapePartial(partial, loQ);
        ADD_FAILURE() << "no exception";
    } catch (const platform::EZeroDivide& error) {
        EXPECT_STREQ(error.what(), "Floating point division by zero");
    }
    // Only the waveform changes, so Half is still 0; the failure must depend on the triangle's
    // slope and not on the short period itself.
    partial.Wave = tgSquare;
    EXPECT_NO_THROW(tonegen::ShapePartial(partial, loQ)) << "only the triangle divides by half";
}

} // namespace
