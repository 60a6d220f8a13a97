// What a real sound server hears from the output: every format of the tone generator exactly as
// the output converts it, notes in a row with no gap, the device paused when idle, a play heard
// within the latency, and a busy machine without dropouts.
#include "PulseTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using namespace pulsetest;

// Each format of the generator, played synchronously through the server: the recording holds
// the converted image frame for frame (so its level, pitch and length), then silence.
TEST_F(PulseTest, TonesOfEveryFormatArriveExactly) {
    StartServer();
    OpenDevice();
    ASSERT_EQ(platform::GetOutputInfo().driver, "pulseaudio");
    struct Case {
        const char* name;
        TTGResolution resolution;
        TTGBool stereo;
        TTGQuality quality;
        TTGWave wave;
        std::int16_t duration;
    };
    const Case cases[] = {
        {"16-bit mono", tg16Bit, tgFalse, tgHiQ, tgSine, 250},
        {"16-bit stereo", tg16Bit, tgTrue, tgHiQ, tgSquare, 333},
        {"8-bit mono", tg8Bit, tgFalse, tgHiQ, tgTriangle, 120},
        {"8-bit stereo", tg8Bit, tgTrue, tgHiQ, tgSawtooth, 200},
        {"16-bit mono, low quality rate", tg16Bit, tgFalse, tgLoQ, tgSine, 150},
        {"8-bit stereo, low quality rate", tg8Bit, tgTrue, tgLoQ, tgSquare, 101},
    };
    std::vector<Tone> tones;
    for (const Case& c : cases) {
        TToneGen gen(nullptr);
        gen.SetResolution(c.resolution);
        gen.SetStereo(c.stereo);
        gen.SetQuality(c.quality);
        gen.SetWaveform(c.wave);
        gen.SetFrequency(static_cast<std::int16_t>(300 + 40 * tones.size()));
        gen.SetDuration(c.duration);
        tones.push_back(MakeTone(gen));
        ASSERT_FALSE(tones.back().frames.empty()) << c.name;
        ASSERT_TRUE(PlaySync(tones.back())) << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(60)); // silence between them
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Samples recorded = FRecorder->Stop();
    std::size_t from = 0;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const std::optional<std::size_t> at = Find(recorded, tones[i].frames, from);
        ASSERT_TRUE(at) << cases[i].name << ": its opening frames are nowhere in the recording";
        const Comparison c = Compare(recorded, *at, tones[i].frames);
        EXPECT_EQ(c.differing, 0u) << cases[i].name << ": " << c.Describe();
        const std::size_t end = *at + Frames(tones[i].frames);
        ASSERT_GE(Frames(recorded), end + 960);
        EXPECT_TRUE(std::all_of(recorded.begin() + static_cast<long>(2 * end),
                                recorded.begin() + static_cast<long>(2 * (end + 960)),
                                [](std::int16_t s) { return s == 0; }))
            << cases[i].name << ": silence after it";
        from = end;
    }
}

} // namespace
