/*
 * Checks when a play rebuilds the wave image, and how Async, Loop and Stop decide whether a call
 * waits and what state it leaves. A component keeps one buffer that holds either the plain or the
 * enveloped image, and the change flags say whether it can be reused. Rebuilds are detected by
 * planting a marker byte in the buffer and looking for it after the second action. The remaining
 * tests use the clock and the play records of the sound output, which all components share.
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

// Needs an image in the buffer: with none there is no last byte to write.
void Mark(TToneGenProbe& Tone) {
    Tone.Block()[Tone.FDataSize - 1] = Marker;
}

// A missing buffer also counts as rebuilt, since the marked image is then gone.
bool Rebuilt(const TToneGenProbe& Tone) {
    return Tone.GetDataBuffer() == nullptr || Tone.GetDataBuffer()[Tone.FDataSize - 1] != Marker;
}

// Puts back the 0 that the marker replaced, so that a reused image can be compared byte for byte
// with a reference. Works on its own copy and leaves the component's buffer marked.
std::vector<std::uint8_t> Unmarked(std::vector<std::uint8_t> Image) {
    if (!Image.empty() && Image.back() == Marker) {
        Image.back() = 0;
    }
    return Image;
}

enum class Kind { Plain, Enveloped };

// Builds the image of a component with default settings. The table below can use it for every row
// because its changes write default values again, apart from the volumes, which are not part of
// the image.
std::vector<std::uint8_t> ReferenceImage(Kind Wanted) {
    TToneGenProbe Reference(nullptr);
    if (Wanted == Kind::Plain) {
        Reference.Prepare();
    } else {
        Reference.PrepareADSR();
    }
    return Reference.Image();
}

// A row builds an image with First, applies Change and then runs Second. Rebuilds tells whether
// Second must write the image anew, and Holds which kind the buffer contains at the end.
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

// A play reuses the image if it is of the right kind and nothing it depends on was set since.
// Attack therefore makes PlayADSR rebuild but not Play, while setting the same frequency again
// rebuilds because setters do not compare values. An explicit Prepare builds even when a play has
// just left a current image.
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
    const std::vector<std::uint8_t> Plain = ReferenceImage(Kind::Plain);
    const std::vector<std::uint8_t> Enveloped = ReferenceImage(Kind::Enveloped);
    // If both kinds were equal, the check of what the buffer holds could not tell them apart.
    ASSERT_NE(Plain, Enveloped);
    for (const RebuildCase& Case : RebuildCases) {
        TToneGenProbe Tone(nullptr);
        Case.First(Tone);
        ASSERT_NE(Tone.GetDataBuffer(), nullptr) << Case.Name;
        // Marked after the first build and before the change, so that a build by either later step
        // erases it.
        Mark(Tone);
        Case.Change(Tone);
        Case.Second(Tone);
        EXPECT_EQ(Rebuilt(Tone), Case.Rebuilds) << Case.Name;
        EXPECT_EQ(Unmarked(Tone.Image()), Case.Holds == Kind::Plain ? Plain : Enveloped)
            << Case.Name;
        Tone.Stop();
    }
}

TEST(ToneGenPlayback, BuildsLeaveTheFlagsOfWhatTheBufferHolds) {
    TToneGenProbe Tone(nullptr);
    Tone.Prepare();
    EXPECT_EQ(Tone.FWaveChanged, tgFalse);
    // A plain build settles the tone's own changes but leaves the enveloped image stale, so a
    // PlayADSR after it still builds.
    EXPECT_EQ(Tone.FADSRWaveStale, tgTrue);
    EXPECT_EQ(Tone.FPlainWaveStale, tgFalse);
    Tone.PrepareADSR();
    EXPECT_EQ(Tone.FWaveChanged, tgFalse);
    EXPECT_EQ(Tone.FADSRWaveStale, tgFalse);
    EXPECT_EQ(Tone.FPlainWaveStale, tgTrue);
}

TEST(ToneGenPlayback, ASynchronousPlayWaitsForTheEndOfTheTone) {
    TToneGenProbe Tone(nullptr);
    Tone.SetAsync(tgFalse);
    Tone.SetDuration(10);
    Tone.Play(); // opens the output, so that the timed play below measures only the tone
    Tone.SetDuration(60);
    const Clock::time_point Start = Clock::now();
    Tone.Play();
    const auto Elapsed = Clock::now() - Start;
    // Half the tone's 60 ms is enough to show that the call waited, with room for timing
    // differences in the output. The upper limit is there to catch a hang.
    EXPECT_GE(Elapsed, std::chrono::milliseconds(30));
    EXPECT_LT(Elapsed, std::chrono::seconds(10));
    EXPECT_EQ(Tone.FIdle, tgTrue);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

TEST(ToneGenPlayback, AnAsynchronousPlayReturnsAtOnce) {
    TToneGenProbe Tone(nullptr);
    Tone.SetDuration(5000);
    const Clock::time_point Start = Clock::now();
    Tone.Play();
    // Half the length of the tone, so a call that waited for its end would fail on any machine.
    EXPECT_LT(Clock::now() - Start, std::chrono::milliseconds(2500));
    EXPECT_EQ(Tone.FIdle, tgFalse);
    EXPECT_TRUE(platform::IsSoundPlaying());
    const std::optional<platform::PlayRecord> Record =
        platform::FindPlay(platform::LastPlaySerial());
    // The record is optional, so the check on looping applies just when one is found.
    if (Record) {
        EXPECT_FALSE(Record->looped);
    }
    Tone.Stop();
    EXPECT_EQ(Tone.FIdle, tgTrue);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

// Loop overrides the request to wait: a repeating tone has no end, so a synchronous call would
// never return.
TEST(ToneGenPlayback, LoopWithoutAsyncReturnsAtOnceAndRepeatsUntilStopped) {
    TToneGenProbe Tone(nullptr);
    Tone.SetAsync(tgFalse);
    Tone.SetLoop(tgTrue);
    Tone.SetDuration(20);
    const Clock::time_point Start = Clock::now();
    Tone.Play();
    EXPECT_LT(Clock::now() - Start, std::chrono::seconds(2));
    EXPECT_EQ(Tone.FIdle, tgFalse);

    // Long enough for a 20 ms tone to have come round several times.
    const std::uint64_t Serial = platform::LastPlaySerial();
    std::optional<platform::PlayRecord> Record;
    const Clock::time_point Deadline = Clock::now() + std::chrono::seconds(10);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Record = platform::FindPlay(Serial);
    } while ((!Record || Record->framesTaken < 3 * Record->frameCount) && Clock::now() < Deadline);
    ASSERT_TRUE(Record.has_value());
    EXPECT_TRUE(Record->looped);
    EXPECT_GE(Record->framesTaken, 3 * Record->frameCount) << "the tone repeats";
    EXPECT_TRUE(platform::IsSoundPlaying());

    Tone.Stop();
    EXPECT_EQ(Tone.FIdle, tgTrue);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

TEST(ToneGenPlayback, StopEndsTheSoundOfAnyInstance) {
    TToneGenProbe Player(nullptr);
    TToneGenProbe Other(nullptr);
    Player.SetDuration(5000);
    Player.Play();
    ASSERT_TRUE(platform::IsSoundPlaying());
    Other.Stop();
    EXPECT_FALSE(platform::IsSoundPlaying());
    // The output is shared but FIdle belongs to each component, so the player still holds back
    // volume changes although nothing sounds any more.
    EXPECT_EQ(Player.FIdle, tgFalse) << "the player is not told";
}

TEST(ToneGenPlayback, AnAsynchronousSoundThatEndsLeavesTheComponentBusy) {
    TToneGenProbe Tone(nullptr);
    Tone.SetDuration(10);
    Tone.Play();
    const Clock::time_point Deadline = Clock::now() + std::chrono::seconds(10);
    while (platform::IsSoundPlaying() && Clock::now() < Deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(platform::IsSoundPlaying());
    // Nothing resets FIdle when a sound runs out by itself, so it must not be read as a sign that
    // a sound is playing; Stop sets it again.
    EXPECT_EQ(Tone.FIdle, tgFalse);
}

} // namespace
