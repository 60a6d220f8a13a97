// The output when the server goes away, comes late, freezes, or when the process exits right
// after a play: plays keep their deadlines, the next play after the server is back is heard, and
// a process's last tone is heard to its end.
#include "LiveRecorder.h"
#include "PulseTestSupport.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using namespace pulsetest;
using platform::SoundAvailability;

// The silent fallback is retried at most once a second; a play a little later uses the server.
void WaitPastTheRetryInterval() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
}

// Killed while a tone plays: the output notices, a play meanwhile keeps its time, and once the
// server is back the next play is heard.
TEST_F(PulseTest, ServerKilledMidPlayIsUsedAgainOnceItIsBack) {
    StartServer();
    OpenDevice();
    const Tone longTone = MakeTone(300, 2000);
    ASSERT_TRUE(platform::PlaySound(longTone.Image.data(), longTone.Image.size(),
                                    platform::SND_MEMORY | platform::SND_ASYNC));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    FServer->Kill();
    FRecorder->Stop();
    EXPECT_TRUE(WaitForAvailability(SoundAvailability::Silent, std::chrono::seconds(3)));

    const Tone meanwhile = MakeTone(400, 100);
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(PlaySync(meanwhile));
    EXPECT_GE(MillisecondsSince(start), 100 - 20) << "a silent play keeps its timing";
    EXPECT_LE(MillisecondsSince(start), 100 + 1500);

    StartServer();
    WaitPastTheRetryInterval();
    const Tone after = MakeTone(500, 300);
    start = Clock::now();
    EXPECT_TRUE(PlaySync(after));
    EXPECT_LE(MillisecondsSince(start), 300 + 1500);
    EXPECT_EQ(platform::GetSoundAvailability(), SoundAvailability::Real);
    EXPECT_EQ(platform::GetOutputInfo().Driver, "pulseaudio");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Samples recorded = FRecorder->Stop();
    const std::optional<std::size_t> at = Find(recorded, after.Frames);
    ASSERT_TRUE(at) << "the play after the restart is not heard";
    EXPECT_TRUE(HeardToTheEnd(recorded, *at, after.Frames));
}

// No server at the first play: the fallback stands in; a server started later is used.
TEST_F(PulseTest, ServerThatAppearsAfterTheFirstPlayIsUsed) {
    const Tone early = MakeTone(440, 100);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PlaySync(early));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform::GetSoundAvailability(), SoundAvailability::Silent);
    EXPECT_NE(said.find("no audio device"), std::string::npos) << said;
    EXPECT_EQ(said.find("ALSA"), std::string::npos) << "ALSA's own noise: " << said;

    StartServer();
    WaitPastTheRetryInterval();
    const Tone late = MakeTone(550, 300);
    EXPECT_TRUE(PlaySync(late));
    EXPECT_EQ(platform::GetSoundAvailability(), SoundAvailability::Real);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Samples recorded = FRecorder->Stop();
    const std::optional<std::size_t> at = Find(recorded, late.Frames);
    ASSERT_TRUE(at) << "the play after the server appeared is not heard";
    EXPECT_TRUE(HeardToTheEnd(recorded, *at, late.Frames));
}

// A server that stops answering (SIGSTOP) holds no play past its length, however many plays
// come; after several seconds in which it takes nothing the output says it has no sound, and
// once it answers again, plays are heard again.
TEST_F(PulseTest, FrozenServerHoldsNoPlayPastItsDeadline) {
    StartServer();
    OpenDevice();
    FServer->Freeze();
    const Tone note = MakeTone(440, 100);
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(PlaySync(note)) << "play " << i;
        const long long took = MillisecondsSince(start);
        std::printf("a 100 ms play with the server frozen took %lld ms\n", took);
        EXPECT_LE(took, 100 + 300) << "play " << i;
    }
    const Tone longTone = MakeTone(440, 3000);
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(platform::PlaySound(longTone.Image.data(), longTone.Image.size(),
                                    platform::SND_MEMORY | platform::SND_ASYNC));
    EXPECT_TRUE(platform::PlaySound(nullptr, 0, 0));
    EXPECT_LE(MillisecondsSince(start), 1000) << "an asynchronous play and a stop";
    EXPECT_TRUE(WaitForAvailability(SoundAvailability::Silent, std::chrono::seconds(12)))
        << "a server that takes nothing is lost after a stall deadline of several seconds";

    FServer->Thaw();
    WaitPastTheRetryInterval();
    const Tone after = MakeTone(660, 300);
    EXPECT_TRUE(PlaySync(after));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Samples recorded = FRecorder->Stop();
    const std::optional<std::size_t> at = Find(recorded, after.Frames);
    ASSERT_TRUE(at) << "the play after the server thawed is not heard";
    EXPECT_TRUE(HeardToTheEnd(recorded, *at, after.Frames));
}

// qmv-tone plays a tone and exits at once: the tone is heard to its last frame.
TEST_F(PulseTest, ToneIsHeardToItsEndBeforeTheProgramExits) {
    StartServer();
    const std::vector<std::string> tone = {QMV_TONE_PATH, "--frequency", "700",   "--duration",
                                           "250",         "--waveform",  "square"};
    std::vector<std::string> write = tone;
    const std::string file = FFolder / "tone.wav";
    write.insert(write.end(), {"-o", file});
    ASSERT_EQ(pulsetest::Run(write), 0);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto wave = platform::ParseWaveImage(image.data(), image.size());
    ASSERT_TRUE(wave);
    const Samples frames = platform::ConvertWaveToDevice(*wave).value_or(Samples{});
    ASSERT_FALSE(frames.empty());

    std::vector<std::string> play = tone;
    play.push_back("--play");
    Process player;
    ASSERT_TRUE(player.Start(play));
    const std::optional<int> code = player.Wait(std::chrono::seconds(10));
    EXPECT_EQ(code, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Samples recorded = FRecorder->Stop();
    const std::optional<std::size_t> at = Find(recorded, frames);
    ASSERT_TRUE(at) << "the tone is not heard";
    EXPECT_TRUE(HeardToTheEnd(recorded, *at, frames)) << "the tone's end is cut";
}

} // namespace

namespace {

using namespace pulsetest;
using platform::SoundAvailability;
using namespace std::chrono_literals;

// Faults of the server, in turn, each followed by a pause; the last one is its return.
enum class FaultKind { Freeze, Thaw, Kill, Start };
struct FaultStep {
    FaultKind Fault;
    int ThenMs;
};
struct FaultCase {
    const char* Name;
    std::vector<FaultStep> Steps;
    bool Loop; // a loop plays throughout; else the user types a note every 200 ms
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.Name;
}

std::string FaultName(const testing::TestParamInfo<FaultCase>& info) {
    return info.param.Name;
}

class ServerFaultTest : public PulseTest, public testing::WithParamInterface<FaultCase> {};

// Whatever the server went through, once it is back a running loop is heard again, and a key
// clicked 0.3 s after its return is heard, both within a second of the return.
TEST_P(ServerFaultTest, SoundIsBackWithinASecondOfTheServersReturn) {
    const FaultCase& c = GetParam();
    StartServer();
    OpenDevice();
    FRecorder->Stop(); // it would not outlive the server
    const Tone loop = MakeTone(330, 250);
    const Tone typed = MakeTone(1500, 30, tgTriangle);
    const Tone click = MakeTone(2000, 30, tgSquare);
    std::atomic<bool> typing = !c.Loop;
    std::thread typist([&] {
        while (typing) {
            PlayAsync(typed);
            std::this_thread::sleep_for(200ms);
        }
    });
    if (c.Loop) {
        ASSERT_TRUE(PlayLooped(loop));
    }
    for (const FaultStep& step : c.Steps) {
        switch (step.Fault) {
        case FaultKind::Freeze:
            FServer->Freeze();
            break;
        case FaultKind::Thaw:
            FServer->Thaw();
            break;
        case FaultKind::Kill:
            FServer->Kill();
            break;
        case FaultKind::Start:
            ASSERT_TRUE(FServer->Start()) << FServer->Log();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(step.ThenMs));
    }
    // The server is back once its own player is heard again: a fresh null sink holds its first
    // stream for two seconds, and one thawed takes a while to catch up, whoever plays.
    const Clock::time_point answered = Clock::now();
    LiveRecorder recorder(5);
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(FServer->Warm());
    const Clock::time_point back = Clock::now();
    if (getenv("QMV_DEBUG")) {
        WaitForAvailability(SoundAvailability::Real, 2000ms);
        std::printf("real after %lld ms\n", MillisecondsSince(back));
    }
    Clock::time_point clicked;
    if (!c.Loop) {
        std::this_thread::sleep_for(300ms - (Clock::now() - back));
        typing = false;
        typist.join();
        clicked = Clock::now();
        ASSERT_TRUE(PlayAsync(click));
    }
    std::this_thread::sleep_for(1500ms - (Clock::now() - back));
    recorder.Stop();
    if (typist.joinable()) {
        typing = false;
        typist.join();
    }
    const Tone& expected = c.Loop ? loop : click;
    const std::optional<std::size_t> at = Find(recorder.Recorded(), expected.Frames);
    ASSERT_TRUE(at) << (c.Loop ? "the loop" : "the click") << " is not heard after the return";
    const double heard =
        std::chrono::duration<double, std::milli>(recorder.ArrivalOf(*at) - back).count();
    std::printf("%s: the server's own player heard again %lld ms after it answered; %s heard "
                "%.0f ms after that\n",
                c.Name,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(back - answered).count()),
                c.Loop ? "the loop" : "a click made at 300 ms", heard);
    EXPECT_LE(heard, 1000.0);
    EXPECT_EQ(platform::GetSoundAvailability(), SoundAvailability::Real);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServerFaultTest,
    testing::Values(
        FaultCase{"KilledThenBack", {{FaultKind::Kill, 1000}, {FaultKind::Start, 0}}, true},
        FaultCase{"FrozenThenKilledThenBack",
                  {{FaultKind::Freeze, 1000}, {FaultKind::Kill, 500}, {FaultKind::Start, 0}},
                  true},
        FaultCase{
            "FrozenPastTheStallFloorThenThawed", {{FaultKind::Freeze, 6000}, {FaultKind::Thaw, 0}}, true},
        FaultCase{"FrozenLongThenKilledThenBackWhileTyping",
                  {{FaultKind::Freeze, 3000}, {FaultKind::Kill, 300}, {FaultKind::Start, 0}},
                  false},
        FaultCase{
            "KilledBackFrozenLongThenThawedWhileTyping",
            {{FaultKind::Kill, 500}, {FaultKind::Start, 500}, {FaultKind::Freeze, 3000}, {FaultKind::Thaw, 0}},
            false},
        FaultCase{"FrozenBrieflyThenThawedWhileTyping",
                  {{FaultKind::Freeze, 1000}, {FaultKind::Thaw, 0}},
                  false}),
    FaultName);

} // namespace
