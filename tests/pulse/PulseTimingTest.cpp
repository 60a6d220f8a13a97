// How soon a play is heard, whether notes in a row arrive without a gap, and whether a busy
// machine breaks the sound, measured on a real server. These tests run alone: the load test's
// busy loops would slow every other test, and the others' timing is what the rest of the suite
// would disturb.
#include "LiveRecorder.h"
#include "PulseTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace pulsetest;

// The number of stretches of differing frames between sound and recorded from frame at: each
// dropout, inserted gap or slip counts once.
int Glitches(const Samples& recorded, std::size_t at, const Samples& sound, std::size_t from) {
    int glitches = 0;
    bool inside = false;
    for (std::size_t k = from; k < Frames(sound); ++k) {
        const std::size_t r = 2 * (at + k);
        const bool differs = r + 1 >= recorded.size() || recorded[r] != sound[2 * k] ||
                             recorded[r + 1] != sound[2 * k + 1];
        glitches += differs && !inside ? 1 : 0;
        inside = differs;
    }
    return glitches;
}

// The glitches of sound in a fresh stream of the server's own player, after the first frames
// (where the server loses some of every fresh stream); -1 when it is not found at all.
int ControlGlitches(const Samples& recorded, const Samples& sound) {
    constexpr std::size_t kSettled = 4800;
    const Samples rest(sound.begin() + 2 * kSettled, sound.end());
    const std::optional<std::size_t> at = Find(recorded, rest);
    return at ? Glitches(recorded, *at - kSettled, sound, kSettled) : -1;
}

bool PlayWithTheServersPlayer(const std::filesystem::path& folder, const Samples& frames) {
    const std::filesystem::path raw = folder / "control.raw";
    std::ofstream out(raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(frames.data()),
              static_cast<std::streamsize>(frames.size() * 2));
    out.close();
    return Run({"pacat", "--raw", "--format=s16le", "--rate=96000", "--channels=2",
                "--latency-msec=20", raw.string()}) == 0;
}

// With one busy loop per core, a two-second tone through the output arrives with no dropout,
// slip or underrun, as it does through the server's own player at the same time.
TEST_F(PulseTest, BusyMachineBreaksNoTone) {
    StartServer();
    OpenDevice();
    const Tone tone = MakeTone(1000, 2000);
    int ours = -1;
    int control = -1;
    int ahead = 0;
    {
        BusyLoops load(std::max(2u, std::thread::hardware_concurrency()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(PlaySync(tone));
        ahead = platform::GetOutputInfo().AheadFrames;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(PlayWithTheServersPlayer(FFolder.Path(), tone.Frames));
    }
    const Samples recorded = FRecorder->Stop();
    const std::optional<std::size_t> at = Find(recorded, tone.Frames);
    ASSERT_TRUE(at) << "the tone is not heard";
    ours = Glitches(recorded, *at, tone.Frames, 0);
    const Samples after(recorded.begin() + static_cast<long>(2 * (*at + Frames(tone.Frames))),
                        recorded.end());
    control = ControlGlitches(after, tone.Frames);
    std::printf("glitches under load: output %d, the server's own player %d; the server is asked "
                "to hold %d frames\n",
                ours, control, ahead);
    if (control != 0) {
        GTEST_SKIP() << "the server's own player broke too (" << control
                     << " glitches): the machine is too busy to judge";
    }
    EXPECT_EQ(ours, 0) << "dropouts or slips in the output's tone";
}

// A play on a running device is heard (has reached the sink's monitor) within the latency, on an
// idle machine and on one with every core busy moving memory; the figure includes the recorder's
// own delay, so it overstates the output's.
void ExpectPlaysHeardWithinTheLatency(PulseServer& server, bool busy) {
    ASSERT_TRUE(server.Start());
    LiveRecorder live(2);
    ASSERT_TRUE(live.Start());
    ASSERT_TRUE(server.Warm());
    std::optional<BusyLoops> load;
    if (busy) {
        load.emplace(std::max(2u, std::thread::hardware_concurrency()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    PlaySync(ToneOf(Samples(2 * 96 * 50, 0))); // the device opened and running
    const Tone click = MakeTone(2000, 30, tgSquare);
    std::vector<Clock::time_point> played;
    for (int i = 0; i < 12; ++i) {
        // Keep the device running between clicks, as a user's quick key clicks would.
        std::this_thread::sleep_for(std::chrono::milliseconds(97 + 7 * i));
        played.push_back(Clock::now());
        ASSERT_TRUE(platform::PlaySound(click.Image.data(), click.Image.size(),
                                        platform::SND_MEMORY | platform::SND_ASYNC));
    }
    // And one more once the device has paused: it opens a fresh stream first.
    const Clock::time_point lastClick = Clock::now();
    while (!platform::GetOutputInfo().Paused && MillisecondsSince(lastClick) < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(platform::GetOutputInfo().Paused);
    const Clock::time_point woken = Clock::now();
    ASSERT_TRUE(platform::PlaySound(click.Image.data(), click.Image.size(),
                                    platform::SND_MEMORY | platform::SND_ASYNC));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int ahead = platform::GetOutputInfo().AheadFrames;
    live.Stop();
    load.reset();
    std::vector<double> latencies;
    std::size_t from = 0;
    for (const Clock::time_point start : played) {
        const std::optional<std::size_t> at = Find(live.Recorded(), click.Frames, from);
        ASSERT_TRUE(at) << "click " << latencies.size() << " is not heard";
        latencies.push_back(
            std::chrono::duration<double, std::milli>(live.ArrivalOf(*at) - start).count());
        from = *at + Frames(click.Frames);
    }
    const std::optional<std::size_t> wokenAt = Find(live.Recorded(), click.Frames, from);
    ASSERT_TRUE(wokenAt) << "the click that woke the paused device is not heard";
    const double wokenLatency =
        std::chrono::duration<double, std::milli>(live.ArrivalOf(*wokenAt) - woken).count();
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    std::printf("%s: play to monitor: median %.1f ms, worst %.1f ms; waking the paused device "
                "%.1f ms; the server asked to hold %d frames\n",
                busy ? "busy" : "idle", median, latencies.back(), wokenLatency, ahead);
    EXPECT_LE(wokenLatency, 100.0) << "the play that woke the paused device";
    // 10 ms allowed for the recorder's own delay; a busy machine may raise what the server holds.
    EXPECT_LE(median, (busy ? 50.0 : 30.0) + 10.0);
    EXPECT_LE(latencies.back(), 100.0);
}

TEST_F(PulseTest, PlayIsHeardWithinTheLatency) {
    ExpectPlaysHeardWithinTheLatency(*FServer, false);
}

TEST_F(PulseTest, PlayIsHeardWithinTheLatencyOnABusyMachine) {
    ExpectPlaysHeardWithinTheLatency(*FServer, true);
}

// A preview's worth of synchronous notes, most of them whole buffers long and some not: the
// server receives them joined, frame for frame, with no gap or slip between any two. A loaded
// machine may break one run (the recorder is an ordinary process too), so it gets three.
TEST_F(PulseTest, NotesInARowArriveWithoutAGap) {
    StartServer();
    OpenDevice();
    std::vector<Tone> notes;
    Samples joined;
    for (int i = 0; i < 30; ++i) {
        notes.push_back(MakeTone(static_cast<std::int16_t>(220 + 37 * i), i % 5 == 4 ? 37 : 100,
                                 i % 2 == 0 ? tgSine : tgTriangle));
        joined.insert(joined.end(), notes.back().Frames.begin(), notes.back().Frames.end());
    }
    std::string failures;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(FRecorder->Start());
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        for (const Tone& note : notes) {
            ASSERT_TRUE(PlaySync(note));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Samples recorded = FRecorder->Stop();
        const std::optional<std::size_t> at = Find(recorded, joined);
        ASSERT_TRUE(at) << "the first note is nowhere in the recording";
        const Comparison c = Compare(recorded, *at, joined);
        if (c.Differing == 0) {
            return;
        }
        failures += "\n" + c.Describe() + " (a note starts every 9600 frames)";
    }
    ADD_FAILURE() << "every run broke:" << failures;
}

} // namespace
