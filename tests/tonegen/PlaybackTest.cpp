/*
 * Checks when a tone component rebuilds its sample buffer and how playing, waiting and stopping
 * show in its state. The rebuild tests plant a marker in the last byte of the buffer, run a setter
 * and a second build or play, and read from the marker whether the buffer was written anew. The
 * remaining playback tests compare the component's own FIdle flag with the sound output, which all
 * instances share. Because of that sharing, a test that leaves a sound running would disturb the
 * next one, so long and looping tones are stopped explicitly.
 */
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SoundOutputProbe.h"
#include "ToneGenProbe.h"
#include "Tonegen.h"

namespace {

using Clock = std::chrono::steady_clock;

// A byte no build writes into the last tail byte (the fill byte is 0x00 or 0x80): while it is
// still there, the image has not been rebuilt.
constexpr std::uint8_t Marker = 0x5A;

// Needs an existing buffer with at least one byte: the index is FDataSize - 1, and nothing here
// checks for null.
void Mark(TToneGenProbe& tone) {
    tone.Block()[tone.FDataSize - 1] = Marker;
}

// A missing buffer counts as rebuilt, since the marked image is gone in that case too.
bool Rebuilt(const TToneGenProbe& tone) {
    return tone.GetDataBuffer() == nullptr || tone.GetDataBuffer()[tone.FDataSize - 1] != Marker;
}

// Makes a marked image comparable with a fresh one. A reused buffer still ends in 0x5A, which
// becomes 0, the tail byte the default format is expected to have; a rebuilt image passes through
// unchanged.
std::vector<std::uint8_t> Unmarked(std::vector<std::uint8_t> image) {
    if (!image.empty() && image.back() == Marker) {
        image.back() = 0;
    }
    return image;
}

enum class Kind { Plain, Enveloped };

// Builds with default settings and plays nothing. The table's cases compare against this image, so
// a Change there may only set default values or settings that do not enter the image.
std::vector<std::uint8_t> ReferenceImage(Kind wanted) {
    TToneGenProbe reference(nullptr);
    if (wanted == Kind::Plain) {
        reference.Prepare();
    } else {
        reference.PrepareADSR();
    }
    return reference.Image();
}

// One row: First fills the buffer, Change runs after the marker is planted, Second may or may not
// rebuild. Rebuilds is the expected answer, and Holds names the reference image the buffer must
// equal at the end.
struct RebuildCase {
    const char* Name;
    std::function<void(TToneGenProbe&)> First;
    std::function<void(TToneGenProbe&)> Change;
    std::function<void(TToneGenProbe&)> Second;
    bool Rebuilds;
    Kind Holds;
};

void Nothing(TToneGenProbe&) {}
void Play(TToneGenProbe& t) {
    t.Play();
}
void PlayADSR(TToneGenProbe& t) {
    t.PlayADSR();
}
void Prepare(TToneGenProbe& t) {
    t.Prepare();
}
void PrepareADSR(TToneGenProbe& t) {
    t.PrepareADSR();
}

// Plain and enveloped images go stale separately: Attack matters to PlayADSR but not to Play.
// Setting a frequency counts as a change even when the value stays the same, while a rejected note
// does not. Prepare rebuilds an image that Play would have reused.
const RebuildCase RebuildCases[] = {
    {"two Plays", Play, Nothing, Play, false, Kind::Plain},
    {"two PlayADSRs", PlayADSR, Nothing, PlayADSR, false, Kind::Enveloped},
    {"Play then PlayADSR", Play, Nothing, PlayADSR, true, Kind::Enveloped},
    {"PlayADSR then Play", PlayADSR, Nothing, Play, true, Kind::Plain},
    {"Prepare then Play", Prepare, Nothing, Play, false, Kind::Plain},
    {"PrepareADSR then PlayADSR", PrepareADSR, Nothing, PlayADSR, false, Kind::Enveloped},
    {"PrepareADSR then Play", PrepareADSR, Nothing, Play, true, Kind::Plain},
    {"Play then Prepare", Play, Nothing, Prepare, true, Kind::Plain},
    {"Play, same Frequency, Play", Play, [](TToneGenProbe& t) { t.SetFrequency(440); }, Play, true,
     Kind::Plain},
    {"Play, Attack, Play", Play, [](TToneGenProbe& t) { t.SetAttack(10); }, Play, false,
     Kind::Plain},
    {"PlayADSR, Attack, PlayADSR", PlayADSR, [](TToneGenProbe& t) { t.SetAttack(10); }, PlayADSR,
     true, Kind::Enveloped},
    {"PlayADSR, Stereo, PlayADSR", PlayADSR, [](TToneGenProbe& t) { t.SetStereo(tgFalse); },
     PlayADSR, true, Kind::Enveloped},
    {"Play, volumes, Play", Play,
     [](TToneGenProbe& t) {
         // Volumes are not part of the samples, so the marker must survive both setters.
         t.SetLeftVolume(30);
         t.SetRightVolume(60);
     },
     Play, false, Kind::Plain},
    {"Play, Async and Loop, Play", Play,
     [](TToneGenProbe& t) {
         t.SetAsync(tgTrue);
         t.SetLoop(tgFalse);
     },
     Play, false, Kind::Plain},
    {"Play, ResetAM, Play", Play, [](TToneGenProbe& t) { t.ResetAM(); }, Play, true, Kind::Plain},
    {"Play, invalid note, Play", Play, [](TToneGenProbe& t) { t.SetNote("H"); }, Play, false,
     Kind::Plain},
    {"Play, valid note, Play", Play, [](TToneGenProbe& t) { t.SetNote("O4A"); }, Play, true,
     Kind::Plain},
};

TEST(ToneGenPlayback, PlaysRebuildOnlyWhenTheImageIsStale) {
    const std::vector<std::uint8_t> plain = ReferenceImage(Kind::Plain);
    const std::vector<std::uint8_t> enveloped = ReferenceImage(Kind::Enveloped);
    // Were the two references equal, the Holds column could not tell which kind of image a case
    // left behind.
    ASSERT_NE(plain, enveloped);
    for (const RebuildCase& c : RebuildCases) {
        TToneGenProbe tone(nullptr);
        c.First(tone);
        // Guards Mark, which writes through the buffer pointer.
        ASSERT_NE(tone.GetDataBuffer(), nullptr) << c.Name;
        Mark(tone);
        c.Change(tone);
        c.Second(tone);
        // Must come from the live buffer, because Unmarked works on a copy and removes the
        // evidence there.
        EXPECT_EQ(Rebuilt(tone), c.Rebuilds) << c.Name;
        EXPECT_EQ(Unmarked(tone.Image()), c.Holds == Kind::Plain ? plain : enveloped) << c.Name;
        tone.Stop();
    }
}

// The buffer holds one image at a time, so building either kind clears its own stale flag and sets
// the other's. FWaveChanged is cleared by both.
TEST(ToneGenPlayback, BuildsLeaveTheFlagsOfWhatTheBufferHolds) {
    TToneGenProbe tone(nullptr);
    tone.Prepare();
    EXPECT_EQ(tone.FWaveChanged, tgFalse);
    EXPECT_EQ(tone.FADSRWaveStale, tgTrue);
    EXPECT_EQ(tone.FPlainWaveStale, tgFalse);
    tone.PrepareADSR();
    EXPECT_EQ(tone.FWaveChanged, tgFalse);
    EXPECT_EQ(tone.FADSRWaveStale, tgFalse);
    EXPECT_EQ(tone.FPlainWaveStale, tgTrue);
}

TEST(ToneGenPlayback, ASynchronousPlayWaitsForTheEndOfTheTone) {
    TToneGenProbe tone(nullptr);
    tone.SetAsync(tgFalse);
    tone.SetDuration(10);
    tone.Play(); // opens the output, so that the timed play below measures only the tone
    tone.SetDuration(60);
    const Clock::time_point start = Clock::now();
    tone.Play();
    const auto elapsed = Clock::now() - start;
    // Half of the 60 ms tone is enough to prove that Play waited, and leaves room for timing
    // differences. The upper bound only catches a wait that hangs.
    EXPECT_GE(elapsed, std::chrono::milliseconds(30));
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_EQ(tone.FIdle, tgTrue);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

TEST(ToneGenPlayback, AnAsynchronousPlayReturnsAtOnce) {
    TToneGenProbe tone(nullptr);
    tone.SetDuration(5000);
    const Clock::time_point start = Clock::now();
    tone.Play();
    // A Play that waited would need about 5000 ms, twice this limit.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(tone.FIdle, tgFalse);
    EXPECT_TRUE(platform::IsSoundPlaying());
    const std::optional<platform::PlayRecord> record =
        platform::FindPlay(platform::LastPlaySerial());
    // The output may have no record of the play, in which case the loop check is skipped.
    if (record) {
        EXPECT_FALSE(record->Looped);
    }
    tone.Stop();
    EXPECT_EQ(tone.FIdle, tgTrue);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

TEST(ToneGenPlayback, LoopWithoutAsyncReturnsAtOnceAndRepeatsUntilStopped) {
    TToneGenProbe tone(nullptr);
    tone.SetAsync(tgFalse);
    tone.SetLoop(tgTrue);
    tone.SetDuration(20);
    const Clock::time_point start = Clock::now();
    tone.Play();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(tone.FIdle, tgFalse);

    // Long enough for a 20 ms tone to have come round several times.
    const std::uint64_t serial = platform::LastPlaySerial();
    std::optional<platform::PlayRecord> record;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    // The record is looked up anew on each pass, as FramesTaken grows while the tone plays. The
    // deadline ends the polling if the tone never repeats, and the assertions below then report
    // it.
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        record = platform::FindPlay(serial);
    } while ((!record || record->FramesTaken < 3 * record->FrameCount) && Clock::now() < deadline);
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->Looped);
    EXPECT_GE(record->FramesTaken, 3 * record->FrameCount) << "the tone repeats";
    EXPECT_TRUE(platform::IsSoundPlaying());

    tone.Stop();
    EXPECT_EQ(tone.FIdle, tgTrue);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

TEST(ToneGenPlayback, StopEndsTheSoundOfAnyInstance) {
    TToneGenProbe player(nullptr);
    TToneGenProbe other(nullptr);
    player.SetDuration(5000);
    player.Play();
    ASSERT_TRUE(platform::IsSoundPlaying());
    // This instance has played nothing, yet its Stop silences the shared output. Only the FIdle
    // flag of the instance that is stopped could change, so the player still looks busy.
    other.Stop();
    EXPECT_FALSE(platform::IsSoundPlaying());
    EXPECT_EQ(player.FIdle, tgFalse) << "the player is not told";
}

TEST(ToneGenPlayback, AnAsynchronousSoundThatEndsLeavesTheComponentBusy) {
    TToneGenProbe tone(nullptr);
    tone.SetDuration(10);
    tone.Play();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (platform::IsSoundPlaying() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(platform::IsSoundPlaying());
    // The end of an asynchronous sound does not reach the component: FIdle stays tgFalse although
    // the output is silent. Code that needs the real state has to ask the output.
    EXPECT_EQ(tone.FIdle, tgFalse);
}

} // namespace
