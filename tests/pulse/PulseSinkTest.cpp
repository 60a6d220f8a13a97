// The output on a server that has no sink, from the start or once its only sink has gone while a
// loop plays: no play crashes or hangs, the output says it has no sound, and the sound comes back
// by itself once a sink is there.
#include "LiveRecorder.h"
#include "PulseTestSupport.h"

#include <cstdio>

namespace {

using namespace pulsetest;
using platform::SoundAvailability;
using namespace std::chrono_literals;

// Plays that find no sink: a synchronous note keeps its time, and a song's stream starts and
// takes its frames, silently.
void PlayWithoutASink() {
    const Tone note = MakeTone(440, 100);
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(PlaySync(note)) << "play " << i;
        EXPECT_GE(MillisecondsSince(start), 100 - 20) << "play " << i;
        EXPECT_LE(MillisecondsSince(start), 100 + 600) << "play " << i;
    }
    const std::uint64_t stream = platform::StartStream();
    ASSERT_NE(stream, 0u);
    const Samples step(2 * 9600, 0);
    EXPECT_TRUE(platform::AppendToStream(stream, step.data(), Frames(step)));
    platform::EndStream(stream);
    const Clock::time_point start = Clock::now();
    while (platform::StreamFramesTaken(stream) < Frames(step) && MillisecondsSince(start) < 2000) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(platform::StreamFramesTaken(stream), Frames(step)) << "the stream plays in time";
    EXPECT_EQ(platform::GetSoundAvailability(), SoundAvailability::Silent);
}

// Starts loop, adds a sink to the server, and expects the output to take it within two seconds:
// it says it has sound, and the loop is heard as soon as the sink plays the server's own player
// (a fresh null sink holds the sound of its first stream for two seconds, whoever plays).
void ExpectTheLoopBackWithASink(const PulseServer& server, const Tone& loop) {
    ASSERT_TRUE(PlayLooped(loop));
    std::this_thread::sleep_for(300ms);
    const Clock::time_point added = Clock::now();
    ASSERT_TRUE(server.AddSink());
    LiveRecorder recorder(5);
    ASSERT_TRUE(recorder.Start());
    EXPECT_TRUE(WaitForAvailability(SoundAvailability::Real, 2000ms))
        << "the output says it has sound within two seconds of a sink";
    const long long real = MillisecondsSince(added);
    ASSERT_TRUE(server.Warm());
    const Clock::time_point playing = Clock::now();
    std::this_thread::sleep_for(1000ms);
    recorder.Stop();
    const std::optional<std::size_t> at = Find(recorder.Recorded(), loop.Frames);
    ASSERT_TRUE(at) << "the loop is not heard once a sink is there";
    const double heard =
        std::chrono::duration<double, std::milli>(recorder.ArrivalOf(*at) - playing).count();
    std::printf("with a sink: sound %lld ms after it appeared; the loop heard %.0f ms after the "
                "server's own player\n",
                real, heard);
    EXPECT_LE(heard, 500.0);
    EXPECT_EQ(platform::GetOutputInfo().Driver, "pulseaudio");
}

TEST_F(PulseTest, ServerWithoutASinkCrashesNothingAndIsUsedOnceItHasOne) {
    ASSERT_TRUE(FServer->StartBare()) << FServer->Log();
    PlayWithoutASink();
    ExpectTheLoopBackWithASink(*FServer, MakeTone(523, 200));
}

TEST_F(PulseTest, OnlySinkRemovedMidLoopCrashesNothingAndTheSoundComesBack) {
    StartServer();
    OpenDevice();
    ASSERT_TRUE(PlayLooped(MakeTone(392, 200)));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(platform::GetSoundAvailability(), SoundAvailability::Real);
    ASSERT_TRUE(FServer->RemoveSink());
    EXPECT_TRUE(WaitForAvailability(SoundAvailability::Silent, 1000ms))
        << "the output tells at once that its sink has gone";
    PlayWithoutASink();
    ExpectTheLoopBackWithASink(*FServer, MakeTone(587, 200));
}

} // namespace
