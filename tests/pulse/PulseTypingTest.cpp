// Notes played the way the editor plays them (a tone generator's synchronous Play, one note after
// another, at typing speed, around the idle pause, and in a row), on a server that takes sound as
// it plays and on one that takes it in bursts seconds apart (a recorder of the sink's monitor at
// the server's default latency, as someone recording the desktop runs it). Every note is heard
// whole and in order, the output keeps its stream and its sound, and no play holds the window
// much past its note's length.
#include "LiveRecorder.h"
#include "PulseTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace pulsetest;

struct TypingCase {
    const char* Name;
    int RecorderLatencyMs; // 0: the server's default, which makes the sink take sound in bursts
    int Notes;
    std::int16_t NoteMs;
    std::vector<int> GapsMs; // the pauses between notes, in turn
};

void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.Name;
}

std::string NameOf(const testing::TestParamInfo<TypingCase>& info) {
    return info.param.Name;
}

class TypingTest : public PulseTest, public testing::WithParamInterface<TypingCase> {};

// Gaps that may let the device pause (about a second with nothing to play) before the next note.
int PausingGaps(const TypingCase& c) {
    int pauses = 0;
    for (int i = 0; i + 1 < c.Notes; ++i) {
        pauses += c.GapsMs[static_cast<std::size_t>(i) % c.GapsMs.size()] >= 900 ? 1 : 0;
    }
    return pauses;
}

TEST_P(TypingTest, EveryNoteIsHeardWholeAndInOrderWithoutHoldingTheWindow) {
    const TypingCase& c = GetParam();
    LiveRecorder recorder(c.RecorderLatencyMs);
    StreamEvents streams(FFolder / "events.txt");
    const bool fast = c.RecorderLatencyMs > 0;
    ASSERT_TRUE(FServer->Start()) << FServer->Log();
    // A fast recorder runs from the start, so that the sink has settled to its pace before the
    // first stream; a slow one is started a moment before the notes, as a user would.
    ASSERT_TRUE(!fast || recorder.Start());
    ASSERT_TRUE(FServer->Warm());
    ASSERT_TRUE(streams.Start());
    ASSERT_TRUE(fast || recorder.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    TToneGen window(nullptr);
    window.SetAsync(tgFalse);
    window.SetWaveform(tgSine);
    std::vector<Tone> notes;
    std::vector<Clock::time_point> pressed;
    long long longestWait = 0;
    int silentNotes = 0;
    for (int i = 0; i < c.Notes; ++i) {
        const auto frequency = static_cast<std::int16_t>(200 + 9 * i);
        notes.push_back(MakeTone(frequency, c.NoteMs, tgSine));
        window.SetFrequency(frequency);
        window.SetDuration(c.NoteMs);
        const Clock::time_point start = Clock::now();
        pressed.push_back(start);
        window.Play();
        longestWait = std::max(longestWait, MillisecondsSince(start));
        silentNotes +=
            platform::GetSoundAvailability() == platform::SoundAvailability::Real ? 0 : 1;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(c.GapsMs[static_cast<std::size_t>(i) % c.GapsMs.size()]));
    }
    // Everything is played once the device has paused; a recorder at the default latency hands
    // over what it has in fragments of up to two seconds.
    const Clock::time_point last = Clock::now();
    while (!platform::GetOutputInfo().Paused && MillisecondsSince(last) < 30000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(fast ? 300 : 3000));
    recorder.Stop();
    const Samples& recorded = recorder.Recorded();

    int heard = 0;
    std::vector<double> latencies; // from the play to the note's first frame on the monitor
    std::string missing;
    std::size_t from = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::optional<std::size_t> at = Find(recorded, notes[i].Frames, from);
        if (at && HeardToTheEnd(recorded, *at, notes[i].Frames)) {
            ++heard;
            latencies.push_back(
                std::chrono::duration<double, std::milli>(recorder.ArrivalOf(*at) - pressed[i])
                    .count());
            from = *at + Frames(notes[i].Frames) / 2;
        } else {
            missing += " " + std::to_string(i);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies.empty() ? -1 : latencies[latencies.size() / 2];
    const double worst = latencies.empty() ? -1 : latencies.back();
    std::printf("%s: %d of %d notes heard; %d streams made; the window's longest wait for a "
                "%d ms note %lld ms; play to monitor median %.1f ms, worst %.1f ms\n",
                c.Name, heard, c.Notes, streams.Made(), c.NoteMs, longestWait, median, worst);
    EXPECT_EQ(heard, c.Notes) << "notes not heard whole after the one before:" << missing;
    EXPECT_EQ(silentNotes, 0) << "notes after which the output said it had no sound";
    EXPECT_GE(streams.Made(), 1);
    EXPECT_LE(streams.Made(), 1 + PausingGaps(c)) << "streams torn down while notes waited";
    EXPECT_LE(longestWait, c.NoteMs + 300) << "a generous bound for a loaded machine";
    if (fast) {
        // The figures include the recorder's own delay, so they overstate the output's.
        EXPECT_LE(median, 60.0) << "from a play to its first frame on the monitor";
        EXPECT_LE(worst, 250.0) << "from a play to its first frame on the monitor";
    }
}

const std::vector<int> Typing = {150};
const std::vector<int> AroundThePause = {50, 250, 900, 1000, 1100, 1500};
const std::vector<int> InARow = {0};

INSTANTIATE_TEST_SUITE_P(
    Notes, TypingTest,
    testing::Values(TypingCase{"TypedOnAFastServer", 5, 24, 100, Typing},
                    TypingCase{"TypedOnASlowServer", 0, 24, 100, Typing},
                    TypingCase{"AroundTheIdlePauseOnAFastServer", 5, 7, 100, AroundThePause},
                    TypingCase{"AroundTheIdlePauseOnASlowServer", 0, 7, 100, AroundThePause},
                    TypingCase{"InARowOnAFastServer", 5, 200, 50, InARow},
                    TypingCase{"InARowOnASlowServer", 0, 200, 50, InARow}),
    NameOf);

} // namespace
