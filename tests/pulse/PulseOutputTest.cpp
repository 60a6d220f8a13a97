// What a real sound server hears from the output: every format of the tone generator exactly as
// the output converts it, and the device paused when idle (PulseTimingTest.cpp holds what the
// machine's load could disturb).
#include "PulseTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <sys/resource.h>

namespace {

using namespace pulsetest;

// Each format of the generator, played synchronously through the server: the recording holds
// the converted image frame for frame (so its level, pitch and length), then silence.
TEST_F(PulseTest, TonesOfEveryFormatArriveExactly) {
    StartServer();
    OpenDevice();
    ASSERT_EQ(platform::GetOutputInfo().Driver, "pulseaudio");
    struct Case {
        const char* Name;
        TTGResolution Resolution;
        TTGBool Stereo;
        TTGQuality Quality;
        TTGWave Wave;
        std::int16_t Duration;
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
        gen.SetResolution(c.Resolution);
        gen.SetStereo(c.Stereo);
        gen.SetQuality(c.Quality);
        gen.SetWaveform(c.Wave);
        gen.SetFrequency(static_cast<std::int16_t>(300 + 40 * tones.size()));
        gen.SetDuration(c.Duration);
        tones.push_back(MakeTone(gen));
        ASSERT_FALSE(tones.back().Frames.empty()) << c.Name;
        ASSERT_TRUE(PlaySync(tones.back())) << c.Name;
        std::this_thread::sleep_for(std::chrono::milliseconds(60)); // silence between them
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Samples recorded = FRecorder->Stop();
    std::size_t from = 0;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const std::optional<std::size_t> at = Find(recorded, tones[i].Frames, from);
        ASSERT_TRUE(at) << cases[i].Name << ": its opening frames are nowhere in the recording";
        const Comparison c = Compare(recorded, *at, tones[i].Frames);
        EXPECT_EQ(c.Differing, 0u) << cases[i].Name << ": " << c.Describe();
        const std::size_t end = *at + Frames(tones[i].Frames);
        ASSERT_GE(Frames(recorded), end + 960);
        EXPECT_TRUE(std::all_of(recorded.begin() + static_cast<long>(2 * end),
                                recorded.begin() + static_cast<long>(2 * (end + 960)),
                                [](std::int16_t s) { return s == 0; }))
            << cases[i].Name << ": silence after it";
        from = end;
    }
}

} // namespace

namespace {

// After about a second with nothing to play the output closes its stream, so that the server's
// sink goes idle; the next play opens it again and is heard whole.
TEST_F(PulseTest, DevicePausesWhenIdleAndWakesForTheNextPlay) {
    StartServer();
    const Tone first = MakeTone(440, 300);
    ASSERT_TRUE(platform::PlaySound(first.Image.data(), first.Image.size(),
                                    platform::SND_MEMORY | platform::SND_ASYNC));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(FServer->SinkInputs(), 1) << "the output's stream while it plays";
    EXPECT_EQ(FServer->SinkState(), "RUNNING");

    const auto rested = [this] {
        return FServer->SinkInputs() == 0 && FServer->SinkState() != "RUNNING";
    };
    const Clock::time_point start = Clock::now();
    while (!rested() && MillisecondsSince(start) < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(rested()) << FServer->SinkInputs() << " streams, sink " << FServer->SinkState();
    EXPECT_GE(MillisecondsSince(start), 300 + 800) << "paused before a second of nothing";
    EXPECT_TRUE(platform::GetOutputInfo().Paused);
    EXPECT_EQ(platform::GetSoundAvailability(), platform::SoundAvailability::Real)
        << "a paused device still has sound";

    const Tone second = MakeTone(660, 200);
    ASSERT_TRUE(PlaySync(second));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Samples recorded = FRecorder->Stop();
    const std::optional<std::size_t> firstAt = Find(recorded, first.Frames);
    const std::optional<std::size_t> secondAt = Find(recorded, second.Frames);
    ASSERT_TRUE(firstAt && secondAt);
    // Both plays start a fresh stream on the server.
    for (const auto& [name, at, tone] :
         {std::tuple{"the first play", *firstAt, &first},
          std::tuple{"the play after the pause", *secondAt, &second}}) {
        EXPECT_TRUE(HeardToTheEnd(recorded, at, tone->Frames)) << name;
    }
}

} // namespace

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Once paused, the output costs the process (nearly) nothing: no thread of it wakes.
TEST_F(PulseTest, PausedOutputCostsNoProcessorTime) {
    StartServer();
    ASSERT_TRUE(PlaySync(MakeTone(440, 100)));
    const Clock::time_point start = Clock::now();
    while (!platform::GetOutputInfo().Paused && MillisecondsSince(start) < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(platform::GetOutputInfo().Paused);
    const double before = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double share = (CpuSeconds() - before) / 3.0;
    std::printf("processor share while paused: %.3f %% of a core\n", 100 * share);
    EXPECT_LE(share, 0.005) << "a generous bound for a loaded machine; the aim is 0.1 %";
}

} // namespace
