// The samples of each waveform, the period rule, both resolutions, noise, mixing and the frame
// that straddles the end of the data.

#include <gtest/gtest.h>

#include "Exceptions.h"
#include "SynthesisTestSupport.h"

namespace {

using synthtest::Format;
using synthtest::MainTone;
using synthtest::Sample16;
using synthtest::Synthesize;

// Checks the sample values of the finished synthesis: the shape of each waveform, where periods
// restart, how partials add up and wrap, and what is left after a failure. Most tests pass a tone
// to Synthesize, which fills fresh data with silence and adds the partials with the active
// variant, then read single frames back. Where single values are not enough, the expected data is
// built with reference::AddPartial, whose caller holds the noise state, and compared as a whole.
// In the mono formats used most, a frame number is also the sample index.
const tonegen::SampleFormat HiQ16 = Format(true, true, false);
const tonegen::SampleFormat HiQ8 = Format(false, true, false);

// Start indices of the periods of a 16-bit mono square wave (each period starts low).
std::vector<std::size_t> SquarePeriodStarts(const std::vector<std::uint8_t>& data,
                                            std::size_t frames) {
    // Frame 0 has no sample before it to compare with, so it is entered as a start without a
    // check.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < frames; ++i) {
        // A drop from high to low marks a restart; the rise in the middle of a period goes the
        // other way and is not counted. The strict signs need samples that are never 0 at the
        // edge, which a full-amplitude square provides.
        if (Sample16(data, i) < 0 && Sample16(data, i - 1) > 0) {
            starts.push_back(i);
        }
    }
    return starts;
}

TEST(SynthesisWaves, DefaultSineStartsAsExpected) {
    const auto data = Synthesize(HiQ16, 19200, MainTone(440, tgSine));
    // The values follow from dividing a turn into 218 whole steps, not into T = 218.18: 32767 x
    // sin(2 pi / 218) = 944.28, truncated to 944, where T would give 943. Truncation also shows in
    // the third value, 1887.77 becoming 1887.
    const std::int16_t expected[] = {0, 944, 1887, 2829, 3769, 4705};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Sample16(data, i), expected[i]) << "sample " << i;
    }
}

TEST(SynthesisWaves, PeriodsAlternateWithoutDrift) {
    const auto square = Synthesize(HiQ16, 19200, MainTone(440, tgSquare));
    // 19200 bytes of 16-bit mono are 9600 frames. The count is asserted because the loops below
    // index into the list.
    const std::vector<std::size_t> starts = SquarePeriodStarts(square, 9600);
    ASSERT_EQ(starts.size(), 44u) << "100 ms of 440 Hz";
    for (std::size_t n = 1; n < starts.size(); ++n) {
        // Period n covers trunc((n - 1) * T) .. trunc(n * T) - 1.
        EXPECT_EQ(starts[n], static_cast<std::size_t>(n * 96000 / 440)) << "period " << n + 1;
    }
    // The fraction of T adds up over the periods instead of being dropped: 5 x T = 1090.9
    // truncates to 1090 and 6 x T = 1309.09 to 1309, so the sixth period gets 219 frames. Rounding
    // each period by itself would give 218 every time and drift away from 440 Hz.
    const std::size_t lengths[] = {218, 218, 218, 218, 218, 219, 218};
    for (std::size_t n = 0; n < std::size(lengths); ++n) {
        EXPECT_EQ(starts[n + 1] - starts[n], lengths[n]) << "period " << n + 1;
    }

    // Every sine period restarts at phase 0; a longer period runs one step further, to a full
    // turn, so it ends on 0 rather than below it.
    const auto sine = Synthesize(HiQ16, 19200, MainTone(440, tgSine));
    // The starts found in the square serve for the sine as well, since period boundaries depend on
    // rate and frequency and not on the waveform.
    for (std::size_t n = 1; n < starts.size(); ++n) {
        EXPECT_EQ(Sample16(sine, starts[n]), 0) << "period " << n + 1;
        EXPECT_EQ(Sample16(sine, starts[n] + 1), 944) << "period " << n + 1;
        if (starts[n] - starts[n - 1] == 219) {
            EXPECT_EQ(Sample16(sine, starts[n] - 1), 0) << "period " << n;
        } else {
            EXPECT_LT(Sample16(sine, starts[n] - 1), 0) << "period " << n;
        }
    }
}

TEST(SynthesisWaves, SquareHalves) {
    // 960 frames, or 10 ms. T is 96000 / 262 = 366.41, so Half is 183 and the second period starts
    // at frame 366.
    const auto data = Synthesize(HiQ16, 2 * 96 * 10, MainTone(262, tgSquare));
    for (std::size_t i = 0; i < 183; ++i) {
        // ASSERT stops at the first wrong frame, where EXPECT could report hundreds of them.
        ASSERT_EQ(Sample16(data, i), -32767) << "sample " << i;
    }
    for (std::size_t i = 183; i < 366; ++i) {
        ASSERT_EQ(Sample16(data, i), 32767) << "sample " << i;
    }
    EXPECT_EQ(Sample16(data, 366), -32767) << "the second period starts low";
}

// One full-amplitude main tone and a few frames of it, picked around turning points and period
// ends, where an error of one step shows.
struct RampCase {
    const char* Name;
    TTGWave Wave;
    std::int16_t Frequency;
    bool Bits16;
    std::vector<std::pair<std::size_t, int>> Samples; // frame, value (8-bit: byte - 128)
};

TEST(SynthesisWaves, Ramps) {
    // 480 Hz makes T exactly 200, so the steps are easy to follow: the triangle climbs 65534 / 100
    // = 655.34 a frame and the sawtooth 65534 / 200 = 327.67, which puts frame 1 at -32111 and
    // -32439. 440 Hz adds the longer sixth period, frames 1090 to 1308. Its extra step 218 brings
    // the triangle back to -32767, one frame before the next period starts there too. The sawtooth
    // ends that step a hair under 32767, which truncates to 32766, so reordering the arithmetic
    // can change this value.
    const RampCase cases[] = {
        {"triangle, T = 200",
         tgTriangle,
         480,
         true,
         {{0, -32767},
          {1, -32111},
          {2, -31456},
          {50, 0},
          {99, 32111},
          {100, 32767},
          {101, 32111},
          {199, -32111},
          {200, -32767},
          {201, -32111}}},
        {"triangle, the longer period is clamped at low",
         tgTriangle,
         440,
         true,
         {{0, -32767},
          {1, -32165},
          {108, 32165},
          {109, 32767},
          {110, 32165},
          {217, -32165},
          {218, -32767},
          {1090, -32767},
          {1091, -32165},
          {1308, -32767},
          {1309, -32767}}},
        {"sawtooth, T = 200",
         tgSawtooth,
         480,
         true,
         {{0, -32767},
          {1, -32439},
          {2, -32111},
          {50, -16383},
          {100, 0},
          {199, 32439},
          {200, -32767},
          {201, -32439}}},
        {"sawtooth, the longer period runs one step further",
         tgSawtooth,
         440,
         true,
         {{0, -32767},
          {1, -32466},
          {217, 32466},
          {218, -32767},
          {1091, -32466},
          {1307, 32466},
          {1308, 32766},
          {1309, -32767}}},
        {"triangle, 8-bit",
         tgTriangle,
         440,
         false,
         {{0, -127}, {1, -124}, {108, 124}, {109, 126}, {110, 124}, {217, -124}, {218, -127}}},
    };
    for (const RampCase& c : cases) {
        const tonegen::SampleFormat format = c.Bits16 ? HiQ16 : HiQ8;
        // 20 ms at 96 frames a millisecond is 1920 frames, enough to reach frame 1309, the start
        // of the seventh period.
        const auto data =
            Synthesize(format, format.BytesPerSample() * 96 * 20, MainTone(c.Frequency, c.Wave));
        for (const auto& [frame, value] : c.Samples) {
            // 8-bit bytes are moved back around 0 so that both resolutions can be listed as signed
            // values.
            const int actual = c.Bits16 ? Sample16(data, frame) : data[frame] - 128;
            EXPECT_EQ(actual, value) << c.Name << ", frame " << frame;
        }
    }
}

TEST(SynthesisWaves, LowAmplitudeInBothResolutions) {
    for (const bool bits16 : {true, false}) {
        const tonegen::SampleFormat format = Format(bits16, true, false);
        std::vector<std::uint8_t> data = synthtest::SilentData(format, 2000);
        std::uint32_t noise = 1;
        // Called directly because the amplitude of 33 can then be given as it is; in a tone the
        // main amplitude is what the levels leave of 100.
        tonegen::reference::AddPartial(data.data(), 2000, format, 33, 440, tgSquare, noise);
        if (bits16) {
            EXPECT_EQ(Sample16(data, 0), -10813);
            EXPECT_EQ(Sample16(data, 108), -10813);
            EXPECT_EQ(Sample16(data, 109), 10813);
        } else {
            // The 8-bit truncation comes after adding 128: -41.91 gives 86, not 87.
            EXPECT_EQ(data[0], 86);
            EXPECT_EQ(data[108], 86);
            // The high half is 128 + 41.91 = 169.91, truncated to 169. The two halves are
            // therefore 42 below and 41 above the zero line.
            EXPECT_EQ(data[109], 169);
        }
    }
}

TEST(SynthesisWaves, NoiseIsReproducible) {
    struct Case {
        const char* Name;
        tonegen::SampleFormat Format;
        TTGWave Wave;
        std::vector<int> First; // 16-bit samples or 8-bit bytes
    };
    // One noise value is drawn per frame, not per channel, so the stereo row holds each value
    // twice. That row also runs at 44100 Hz and yields the same bytes as the 96000 Hz mono row:
    // the sequence does not depend on the rate.
    const Case cases[] = {
        {"16-bit", HiQ16, tgNoise, {-30711, 23661, -19491, -14882, 11249}},
        {"8-bit", HiQ8, tgNoise, {9, 220, 52, 70, 172}},
        {"a value past the waveforms is noise",
         HiQ16,
         static_cast<TTGWave>(5),
         {-30711, 23661, -19491, -14882, 11249}},
        {"8-bit stereo, both channels",
         Format(false, false, true),
         static_cast<TTGWave>(255),
         {9, 9, 220, 220, 52, 52, 70, 70, 172, 172}},
    };
    for (const Case& c : cases) {
        const std::int32_t size = c.Format.FrameSize() * 441;
        const auto data = Synthesize(c.Format, size, MainTone(440, c.Wave));
        for (std::size_t i = 0; i < c.First.size(); ++i) {
            const int actual = c.Format.Bits16 ? Sample16(data, i) : data[i];
            EXPECT_EQ(actual, c.First[i]) << c.Name << ", value " << i;
        }
        // Compares the whole data, not just the listed values. A noise state kept between calls
        // would make the second run differ.
        EXPECT_EQ(Synthesize(c.Format, size, MainTone(440, c.Wave)), data)
            << c.Name << ": every build starts the noise afresh";
    }
}

TEST(SynthesisWaves, PartialsShareOneNoiseSource) {
    // The main tone draws 960 values; level 1 continues where it left off. A silent level
    // draws nothing.
    tonegen::ToneParameters tone = MainTone(440, tgNoise);
    // Level 1 is silent and level 2 sounds at 50, which leaves 50 for the main tone. If the silent
    // level used up noise values, level 2 would start too far along the sequence and the
    // comparison below would fail.
    tone.AMAmplitudes = {0, 50};
    tone.AMWaveforms = {tgNoise, tgNoise};
    const auto both = Synthesize(HiQ16, 1920, tone);

    std::vector<std::uint8_t> expected = synthtest::SilentData(HiQ16, 1920);
    // AddPartial advances this state through the reference, so the second call goes on after the
    // 960 values of the first. The start value must match the one SynthesizeTone begins with.
    std::uint32_t noise = 1;
    tonegen::reference::AddPartial(expected.data(), 1920, HiQ16, 50, 440, tgNoise, noise);
    tonegen::reference::AddPartial(expected.data(), 1920, HiQ16, 50, 440, tgNoise, noise);
    EXPECT_EQ(both, expected);

    std::vector<std::uint8_t> restarted = synthtest::SilentData(HiQ16, 1920);
    // Two separate states make both partials draw the same values. This shows that the comparison
    // above can tell a shared source from a restarted one.
    std::uint32_t first = 1;
    std::uint32_t second = 1;
    tonegen::reference::AddPartial(restarted.data(), 1920, HiQ16, 50, 440, tgNoise, first);
    tonegen::reference::AddPartial(restarted.data(), 1920, HiQ16, 50, 440, tgNoise, second);
    EXPECT_NE(both, restarted) << "a second noise partial must not repeat the first";
}

TEST(SynthesisWaves, LevelsMixAndSumsWrap) {
    struct Case {
        const char* Name;
        tonegen::SampleFormat Format;
        tonegen::ToneParameters Tone;
        std::size_t Frame;
        int Expected; // 16-bit sample or 8-bit byte
    };
    // The levels add up to 150, so the main tone's amplitude is -50 and it does not sound.
    tonegen::ToneParameters scaled = MainTone(440, tgSquare);
    scaled.AMAmplitudes = {100, 50};
    scaled.AMWaveforms = {tgSquare, tgSquare};
    // The levels leave 92 % for the main tone. Its low half is 128 - 116.84 = 11.16, truncated to
    // 11, or 117 below the zero line; each 1 % square is 128 - 1.27 = 126.73, truncated to 126, or
    // 2 below. The sum is 128 - 117 - 8 x 2 = -5, which wraps to 251 in a byte.
    tonegen::ToneParameters eightSquares = MainTone(440, tgSquare);
    eightSquares.AMAmplitudes = {1, 1, 1, 1, 1, 1, 1, 1};
    eightSquares.AMWaveforms = {tgSquare, tgSquare, tgSquare, tgSquare,
                                tgSquare, tgSquare, tgSquare, tgSquare};
    // A level of -100 is silent itself but raises the main tone to 200 %. The halves are then
    // -65534 and 65534, which wrap in 16 bits to 2 and -2.
    tonegen::ToneParameters loud = MainTone(440, tgSquare);
    loud.AMAmplitudes = {-100};
    // Level 8 takes the whole 100 %, so the main sine is silent. With T = 4.8 and a half of 2,
    // frames 0 and 1 are low, 2 and 3 are high, and the next period starts at trunc(4.8) = 4.
    tonegen::ToneParameters multiplied = MainTone(20000, tgSine);
    multiplied.AMAmplitudes = {0, 0, 0, 0, 0, 0, 0, 100};
    multiplied.AMWaveforms[7] = tgSquare;
    // 0.5 Hz truncates to 0, so the level does not sound, and its amplitude of 100 leaves nothing
    // for the main tone: the data stays silent.
    tonegen::ToneParameters unmultiplied = MainTone(440, tgSine);
    unmultiplied.AMAmplitudes = {100};
    unmultiplied.AMUseMultiplier = tgFalse;
    unmultiplied.AMFrequencies[0] = 0.5f;
    const Case cases[] = {
        // 66 % and 33 % squares, both low: -21626.22 and -10813.11 truncate separately.
        {"levels of 100 and 50 sound at 66 and 33", HiQ16, scaled, 0, -21626 - 10813},
        {"the main tone is silent", HiQ16, scaled, 330, 21626 + 10813},
        {"eight 8-bit squares of 1 % wrap below 0", HiQ8, eightSquares, 0, 251},
        {"a main tone above 100 % wraps", HiQ16, loud, 0, 2},
        {"its high half wraps too", HiQ16, loud, 120, -2},
        // 20000 x 4.0 = 80000 Hz, clamped to 20000 Hz: T = 4.8, half 2.
        {"a clamped level frequency, low", HiQ16, multiplied, 1, -32767},
        {"a clamped level frequency, high", HiQ16, multiplied, 2, 32767},
        {"a clamped level frequency, next period", HiQ16, multiplied, 4, -32767},
        {"0.5 Hz without multiplier is silent", HiQ16, unmultiplied, 100, 0},
    };
    for (const Case& c : cases) {
        const auto data = Synthesize(c.Format, c.Format.FrameSize() * 480, c.Tone);
        const int actual = c.Format.Bits16 ? Sample16(data, c.Frame) : data[c.Frame];
        EXPECT_EQ(actual, c.Expected) << c.Name;
    }
}

TEST(SynthesisWaves, LastFrameStraddlesIntoTheTail) {
    // 44100 / 440 Hz: periods start at 0, 100, 200, 300, 400, 501, 601; frame 661 lies in the
    // high half of the seventh, so it holds 32767 (bytes FF 7F).
    struct Case {
        const char* Name;
        bool Stereo;
        std::int32_t Size;
        std::vector<std::uint8_t> LastFrame;
    };
    // 1323 bytes hold 661 mono frames and one byte more. Frame 661 starts at byte 1322, so its
    // second byte falls at 1323, the first byte of the tail. In stereo it starts at 2644 and its
    // right channel lies wholly in the tail. The frame must still be written in full, which is why
    // the data needs a tail behind it.
    const Case cases[] = {
        {"mono", false, 1323, {0xFF, 0x7F}},
        {"stereo", true, 2646, {0xFF, 0x7F, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        const tonegen::SampleFormat format = Format(true, false, c.Stereo);
        const auto data = Synthesize(format, c.Size, MainTone(440, tgSquare));
        const std::size_t start = 661u * static_cast<std::size_t>(format.FrameSize());
        for (std::size_t i = 0; i < c.LastFrame.size(); ++i) {
            EXPECT_EQ(data[start + i], c.LastFrame[i]) << c.Name << ", byte " << start + i;
        }
        // data.size() includes the tail, so this catches a loop that writes one frame too many.
        for (std::size_t i = start + c.LastFrame.size(); i < data.size(); ++i) {
            ASSERT_EQ(data[i], 0) << c.Name << ": the rest of the tail stays silent, byte " << i;
        }
        if (c.Stereo) {
            // The upper bound is inclusive so that the straddling frame's channels are compared
            // too.
            for (std::size_t frame = 0; frame <= 661; ++frame) {
                ASSERT_EQ(Sample16(data, 2 * frame), Sample16(data, 2 * frame + 1))
                    << "frame " << frame;
            }
        }
    }
}

TEST(SynthesisWaves, FailingPartialLeavesTheEarlierOnes) {
    struct Case {
        const char* Name;
        tonegen::ToneParameters Tone;
        bool ZeroDivide;
    };
    // The multiplier is off so that the level frequencies are plain Hz; otherwise the third would
    // be clamped to 20000 and its period would be long enough for the triangle. At 29401 Hz Half
    // is 0 and shaping it throws.
    tonegen::ToneParameters triangle = MainTone(440, tgSquare);
    triangle.AMUseMultiplier = tgFalse;
    triangle.AMAmplitudes = {10, 10, 10};
    triangle.AMWaveforms = {tgSquare, tgSquare, tgTriangle};
    triangle.AMFrequencies = {100.0f, 200.0f, 29401.0f};
    // The third level becomes a square, so that its NaN frequency is the sole cause of the
    // failure. This error comes from MakePartial, the other one from the shaping that follows.
    tonegen::ToneParameters invalid = triangle;
    invalid.AMWaveforms[2] = tgSquare;
    invalid.AMFrequencies[2] = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{"triangle with half 0", triangle, true},
                          {"level frequency NaN", invalid, false}};
    const tonegen::SampleFormat format = Format(true, false, false);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data = synthtest::SilentData(format, 882);
        if (c.ZeroDivide) {
            EXPECT_THROW(tonegen::SynthesizeTone(data.data(), 882, format, c.Tone, {},
                                                 tonegen::ActiveVariant()),
                         platform::EZeroDivide)
                << c.Name;
        } else {
            EXPECT_THROW(tonegen::SynthesizeTone(data.data(), 882, format, c.Tone, {},
                                                 tonegen::ActiveVariant()),
                         platform::EInvalidOp)
                << c.Name;
        }
        // Rebuilds what was added before the failure. Level 3 is silenced and its frequency made
        // valid; it is not added below, since the loop ends with partial 2, which is level 2.
        tonegen::ToneParameters earlier = c.Tone;
        earlier.AMAmplitudes = {10, 10, 0, 0, 0, 0, 0, 0};
        earlier.AMFrequencies[2] = 1.0f;
        std::vector<std::uint8_t> expected = synthtest::SilentData(format, 882);
        std::uint32_t noise = 1;
        for (int index = 0; index < 3; ++index) {
            tonegen::Partial partial = tonegen::MakePartial(earlier, index);
            if (index == 0) {
                // With level 3 silenced, MakePartial gives the main tone 100 - 20 = 80. The
                // failing tone had three levels of 10, so its main tone was added at 70.
                partial.Amplitude = 70;
            }
            tonegen::reference::AddPartial(expected.data(), 882, format, partial.Amplitude,
                                           partial.Frequency, partial.Wave, noise);
        }
        EXPECT_EQ(data, expected) << c.Name << ": main tone and levels 1 and 2 stay added";
    }
}

} // namespace
