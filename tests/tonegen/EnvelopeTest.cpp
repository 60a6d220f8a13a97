// The envelope's phases, its exact per-frame products and both sample layouts.

#include <gtest/gtest.h>

#include "Envelope.h"
#include "SynthesisTestSupport.h"

namespace {

using synthtest::Format;
using synthtest::Sample16;
using tonegen::EnvelopeParameters;

// Sustain is a level, unlike the other four arguments, which are shares of the tone's length in
// percent. The sustain lasts for what those shares leave of 100, so 10/5/20/50/30 gives it 35
// percent.
EnvelopeParameters Envelope(std::int16_t a, std::int16_t h, std::int16_t d, std::int16_t s,
                            std::int16_t r) {
    return EnvelopeParameters{a, h, d, s, r};
}

// The frames a phase covers, both ends included: First to First + Length, thus Length + 1 frames.
// A phase that follows one that runs starts at First + Length + 1: an attack of 0 and 960 puts the
// hold at 961.
struct Span {
    bool Runs;
    std::int64_t First;
    // 0 still covers one frame, -1 covers none.
    std::int64_t Length;
};

// A phase's length is its share of the whole frames, cut to an integer. 1323 bytes hold 661 frames
// of 2 bytes, the odd byte being dropped: 10 percent gives 66, 5 gives 33, 20 gives 132 and the
// sustain's 35 gives 231. The release then runs from 466 to 661, one past the last frame, so what
// the cuts lose ends up in it.
TEST(EnvelopePlan, PhaseBoundaries) {
    struct Case {
        const char* Name;
        EnvelopeParameters Envelope;
        std::int32_t Size;
        int FrameSize;
        Span Attack, Hold, Decay, Sustain, Release;
    };
    // Shares that add up to more than 100 are scaled down: 50 and 70 make 120, so the attack gets
    // 50 * 100 / 120 = 41 and the release the remaining 59. With 50/50/50 each gets 33, and the 1
    // left over goes to a release although its own share is 0.
    const Case cases[] = {
        {"default envelope, default tone",
         Envelope(10, 5, 20, 50, 30),
         19200,
         2,
         {true, 0, 960},
         {true, 961, 480},
         {true, 1442, 1920},
         {true, 3363, 3360},
         {true, 6724, 2876}},
        {"the same frames in 8-bit",
         Envelope(10, 5, 20, 50, 30),
         9600,
         1,
         {true, 0, 960},
         {true, 961, 480},
         {true, 1442, 1920},
         {true, 3363, 3360},
         {true, 6724, 2876}},
        {"odd 16-bit data, 15 ms at 44100 Hz",
         Envelope(10, 5, 20, 50, 30),
         1323,
         2,
         {true, 0, 66},
         {true, 67, 33},
         {true, 101, 132},
         {true, 234, 231},
         {true, 466, 195}},
        {"the same in stereo",
         Envelope(10, 5, 20, 50, 30),
         2646,
         4,
         {true, 0, 66},
         {true, 67, 33},
         {true, 101, 132},
         {true, 234, 231},
         {true, 466, 195}},
        {"all zero: one sustain to the end",
         Envelope(0, 0, 0, 0, 0),
         19200,
         2,
         {false, 0, 0},
         {false, 0, 0},
         {false, 0, 0},
         {true, 0, 9600},
         {false, 9601, -1}},
        {"attack 50 and release 70 scale to 41 and 59",
         Envelope(50, 0, 0, 50, 70),
         19200,
         2,
         {true, 0, 3936},
         {false, 3937, 0},
         {false, 3937, 0},
         {false, 3937, 0},
         {true, 3937, 5663}},
        {"50/50/50 with no release leave a release share of 1",
         Envelope(50, 50, 50, 50, 0),
         19200,
         2,
         {true, 0, 3168},
         {true, 3169, 3168},
         {true, 6338, 3168},
         {false, 9507, 0},
         {true, 9507, 93}},
        {"attack 100 covers every frame",
         Envelope(100, 0, 0, 50, 0),
         19200,
         2,
         {true, 0, 9600},
         {false, 9601, 0},
         {false, 9601, 0},
         {false, 9601, 0},
         {false, 9601, -1}},
        {"no release: the sustain runs to the end",
         Envelope(10, 5, 20, 50, 0),
         19200,
         2,
         {true, 0, 960},
         {true, 961, 480},
         {true, 1442, 1920},
         {true, 3363, 6237},
         {false, 9601, -1}},
        {"a skipped hold consumes no frames",
         Envelope(10, 0, 20, 50, 30),
         19200,
         2,
         {true, 0, 960},
         {false, 961, 0},
         {true, 961, 1920},
         {true, 2882, 3840},
         {true, 6723, 2877}},
        {"a sustain share of length 0 still covers a frame",
         Envelope(10, 5, 20, 50, 64),
         50,
         1,
         {true, 0, 5},
         {true, 6, 2},
         {true, 9, 10},
         {true, 20, 0},
         {true, 21, 29}},
        {"a sustain that starts beyond the data covers nothing",
         Envelope(33, 33, 33, 50, 0),
         50,
         1,
         {true, 0, 16},
         {true, 17, 16},
         {true, 34, 16},
         {true, 51, -1},
         {false, 51, -1}},
    };
    for (const Case& c : cases) {
        const auto phases = tonegen::PlanEnvelope(c.Envelope, c.Size, c.FrameSize);
        const Span* expected[] = {&c.Attack, &c.Hold, &c.Decay, &c.Sustain, &c.Release};
        const char* names[] = {"attack", "hold", "decay", "sustain", "release"};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(phases[i].Runs, expected[i]->Runs) << c.Name << ", " << names[i];
            // A skipped phase is compared by its flag alone; its position in the table shows where
            // the plan had got to.
            if (phases[i].Runs) {
                EXPECT_EQ(phases[i].First, expected[i]->First) << c.Name << ", " << names[i];
                EXPECT_EQ(phases[i].Length, expected[i]->Length) << c.Name << ", " << names[i];
            }
        }
    }
}

// 16-bit mono data of size bytes and its tail, every frame holding value.
std::vector<std::uint8_t> Constant16(std::int32_t size, std::int16_t value) {
    // The tail is filled as well, because an envelope can write the frame just past the data, and
    // a changed tail frame shows how far it went.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size + synthtest::Tail));
    for (std::size_t i = 0; i < data.size() / 2; ++i) {
        synthtest::SetSample16(data, i, value);
    }
    return data;
}

// The numbers pin the rounding as well as the shape. The attack ends at 9999 because its factor
// falls just short of 1/960 and the product is cut. In the decay the loss is cut before it is
// subtracted: at frame 1443 it is 5000 / 1920 = 2.6, so 2 comes off and 9998 remains, where
// cutting the product would give 9997.
TEST(EnvelopeValues, DefaultEnvelopeOnAConstantTone) {
    const tonegen::SampleFormat format = Format(true, true, false);
    std::vector<std::uint8_t> data = Constant16(19200, 10000);
    tonegen::ApplyEnvelope(data.data(), 19200, format, Envelope(10, 5, 20, 50, 30),
                           tonegen::ActiveVariant());
    // Frames on both sides of the phase boundaries. The release counts back from frame 9600: frame
    // 9599 is one step away, and 5000 / 2876 = 1.7 is cut to 1. Frame 9600 is already in the tail
    // and is written with 0.
    const std::pair<std::size_t, int> frames[] = {
        {0, 0},        {480, 4999},  {960, 9999},  {961, 10000}, {1441, 10000},
        {1442, 10000}, {1443, 9998}, {3362, 5001}, {3363, 5000}, {6723, 5000},
        {6724, 4999},  {9599, 1},    {9600, 0},    {9601, 10000}};
    for (const auto& [frame, value] : frames) {
        EXPECT_EQ(Sample16(data, frame), value) << "frame " << frame;
    }
    for (std::size_t frame = 3363; frame <= 6723; ++frame) {
        ASSERT_EQ(Sample16(data, frame), 5000) << "sustain, frame " << frame;
    }
    for (std::size_t frame = 1; frame <= 9600; ++frame) {
        // Equal neighbours are allowed, since the sustain is flat. The hold, 961 to 1441, is left
        // to the exact values above.
        if (frame <= 960) {
            ASSERT_GE(Sample16(data, frame), Sample16(data, frame - 1)) << "attack rises";
        } else if (frame >= 1442) {
            ASSERT_LE(Sample16(data, frame), Sample16(data, frame - 1)) << "then it falls";
        }
    }

    // Rounding down instead of cutting would give -5000 at frame 480.
    std::vector<std::uint8_t> negative = Constant16(19200, -10000);
    tonegen::ApplyEnvelope(negative.data(), 19200, format, Envelope(10, 5, 20, 50, 30),
                           tonegen::ActiveVariant());
    EXPECT_EQ(Sample16(negative, 480), -4999) << "negative values truncate toward zero";
    EXPECT_EQ(Sample16(negative, 6724), -4999);
}

// A sustain that does not run still matters: with attack 50 and release 70 its level sets where
// the release starts, so the tone drops from 10000 at frame 3936 to 5000 at 3937.
TEST(EnvelopeValues, Shapes) {
    struct Case {
        const char* Name;
        EnvelopeParameters Envelope;
        std::vector<std::pair<std::size_t, int>> Frames; // of a constant 10000
    };
    // Two of the values worked out: attack 100 gives 10000 * 100 / 9600 = 104.2 at frame 100, cut
    // to 104. The release of 50/50/50 is 93 long, so one frame before its end 5000 / 93 = 53.8 is
    // cut to 53.
    const Case cases[] = {
        {"all zero is silence", Envelope(0, 0, 0, 0, 0), {{0, 0}, {5000, 0}, {9600, 0}}},
        {"attack 100 rises over the whole tone",
         Envelope(100, 0, 0, 50, 0),
         {{0, 0}, {1, 1}, {100, 104}, {4800, 5000}, {9599, 9998}, {9600, 10000}}},
        {"no release ends at the sustain level",
         Envelope(10, 5, 20, 50, 0),
         {{3363, 5000}, {9599, 5000}, {9600, 5000}}},
        {"sustain 100 keeps the decay at full level",
         Envelope(10, 5, 20, 100, 30),
         {{1442, 10000}, {2500, 10000}, {3362, 10000}, {5000, 10000}, {6724, 9999}, {9599, 3}}},
        {"attack 50 and release 70",
         Envelope(50, 0, 0, 50, 70),
         {{3936, 10000}, {3937, 5000}, {9599, 0}}},
        {"50/50/50 still ends with a release",
         Envelope(50, 50, 50, 50, 0),
         {{3169, 10000}, {6337, 10000}, {9506, 5000}, {9507, 5000}, {9599, 53}, {9600, 0}}},
    };
    for (const Case& c : cases) {
        // The envelope works in place, so each case needs a fresh tone.
        std::vector<std::uint8_t> data = Constant16(19200, 10000);
        tonegen::ApplyEnvelope(data.data(), 19200, Format(true, true, false), c.Envelope,
                               tonegen::ActiveVariant());
        for (const auto& [frame, value] : c.Frames) {
            EXPECT_EQ(Sample16(data, frame), value) << c.Name << ", frame " << frame;
        }
    }
}

TEST(EnvelopeValues, SustainAloneHalvesEverySample) {
    const std::int32_t size = 2 * 4000;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size + synthtest::Tail));
    for (std::size_t i = 0; i < 4000; ++i) {
        // Runs from -32000 to 31986, which fits 16 bits. The i % 7 mixes in odd numbers, whose
        // halves show the direction of the cut.
        synthtest::SetSample16(data, i, static_cast<std::int16_t>(16 * i - 32000 + i % 7));
    }
    const std::vector<std::uint8_t> before = data;
    tonegen::ApplyEnvelope(data.data(), size, Format(true, false, false), Envelope(0, 0, 0, 50, 0),
                           tonegen::ActiveVariant());
    for (std::size_t i = 0; i < 4000; ++i) {
        // Integer division cuts toward zero as the envelope must: -31983 becomes -15991.
        ASSERT_EQ(Sample16(data, i), Sample16(before, i) / 2) << "frame " << i;
    }
}

TEST(EnvelopeValues, EightBitAndStereoFrames) {
    // 8-bit: w is the byte minus 128; the attack's multiplier lies just below 1/960, so the
    // middle and the end of the attack come out one below the exact quotient.
    struct Case {
        const char* Name;
        bool Stereo;
    };
    for (const Case& c : {Case{"8-bit mono", false}, Case{"8-bit stereo", true}}) {
        const tonegen::SampleFormat format = Format(false, true, c.Stereo);
        const std::int32_t size = 9600 * format.FrameSize();
        // 228 lies 100 above the midpoint, so an expected byte is 128 plus a percentage: 178 in
        // the sustain, and 177 in the middle of the attack, where 50 comes out as 49.
        std::vector<std::uint8_t> data(static_cast<std::size_t>(size + synthtest::Tail), 228);
        tonegen::ApplyEnvelope(data.data(), size, format, Envelope(10, 5, 20, 50, 30),
                               tonegen::ActiveVariant());
        const std::pair<std::size_t, int> frames[] = {{0, 128},    {480, 177},  {960, 227},
                                                      {1000, 228}, {3363, 178}, {9599, 128}};
        const auto channels = static_cast<std::size_t>(format.Channels());
        for (const auto& [frame, value] : frames) {
            for (std::size_t ch = 0; ch < channels; ++ch) {
                EXPECT_EQ(data[frame * channels + ch], value)
                    << c.Name << ", frame " << frame << ", channel " << ch;
            }
        }
    }

    // 16-bit stereo: a frame is read by its left sample and written to both channels.
    const tonegen::SampleFormat format = Format(true, true, true);
    const std::int32_t size = 4 * 9600;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size + synthtest::Tail));
    // The channels differ so that a right sample merely scaled by itself would show: at frame 961,
    // where the gain is 1, it would stay 1234 instead of becoming 10000.
    for (std::size_t frame = 0; frame < data.size() / 4; ++frame) {
        synthtest::SetSample16(data, 2 * frame, 10000);
        synthtest::SetSample16(data, 2 * frame + 1, 1234);
    }
    tonegen::ApplyEnvelope(data.data(), size, format, Envelope(10, 5, 20, 50, 30),
                           tonegen::ActiveVariant());
    const std::pair<std::size_t, int> frames[] = {{0, 0},       {480, 4999}, {961, 10000},
                                                  {3363, 5000}, {9599, 1},   {9600, 0}};
    for (const auto& [frame, value] : frames) {
        EXPECT_EQ(Sample16(data, 2 * frame), value) << "left, frame " << frame;
        EXPECT_EQ(Sample16(data, 2 * frame + 1), value) << "right, frame " << frame;
    }
    EXPECT_EQ(Sample16(data, 2 * 9601 + 1), 1234) << "frames past the first tail frame stay";
}

// A share of 33 in 50 one-byte frames gives phases 16 long: attack from 0, hold from 17, decay
// from 34 to 50, the first tail frame. The sustain would start at 51, and as its level is 0 a
// write there would leave 128.
TEST(EnvelopeValues, SustainThatStartsBeyondTheDataTouchesNothing) {
    const tonegen::SampleFormat format = Format(false, true, false);
    std::vector<std::uint8_t> data(50 + synthtest::Tail, 200);
    tonegen::ApplyEnvelope(data.data(), 50, format, Envelope(33, 33, 33, 0, 0),
                           tonegen::ActiveVariant());
    // 200 lies 72 above the midpoint, and 72 * 15 / 16 = 67.5 is cut to 67.
    EXPECT_EQ(data[15], 128 + 67) << "the attack, k = 15 of 16";
    EXPECT_EQ(data[16], 200) << "the attack's end";
    EXPECT_EQ(data[33], 200) << "the hold's end";
    // The decay goes down to 0 here, so 72 * 6 / 16 = 27 is lost and 45 remains.
    EXPECT_EQ(data[40], 128 + 45) << "the decay, k = 6 of 16";
    EXPECT_EQ(data[50], 128) << "the decay reaches the sustain level 0 at frame 50";
    EXPECT_EQ(data[51], 200) << "the sustain would start at frame 51, past the data";
}

} // namespace
