/*
 * Checks the tone generator's properties, the flags that tell a later play or prepare what has to
 * be rebuilt, and the output volume. Setters clamp or store a value and raise a flag; the tests
 * read the result through getters or through a probe that exposes the fields. Volume goes to an
 * output device shared by the whole process, so the tests there set a known device word first or
 * rely on the full volume a first instance sets. The instance tests expect to start with no
 * generator alive, because the first one saves the device's volume and the last one restores it.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Component.h"
#include "SoundOutputProbe.h"
#include "ToneGenProbe.h"
#include "Tonegen.h"

namespace {

// The left level is in the low 16 bits and the right one in the high 16.
std::uint32_t DeviceVolume() {
    std::uint32_t word = 0;
    platform::waveOutGetVolume(0, word);
    return word;
}

TEST(ToneGenParameters, ConstructionGivesTheDefaults) {
    TToneGenProbe tone(nullptr);
    EXPECT_EQ(tone.Frequency(), 440);
    EXPECT_EQ(tone.Duration(), 100);
    EXPECT_EQ(tone.Waveform(), tgSine);
    EXPECT_EQ(tone.Attack(), 10);
    EXPECT_EQ(tone.Hold(), 5);
    EXPECT_EQ(tone.Decay(), 20);
    EXPECT_EQ(tone.Sustain(), 50);
    EXPECT_EQ(tone.Release(), 30);
    EXPECT_EQ(tone.Async(), tgTrue);
    EXPECT_EQ(tone.Loop(), tgFalse);
    EXPECT_EQ(tone.Resolution(), tg16Bit);
    EXPECT_EQ(tone.Quality(), tgHiQ);
    EXPECT_EQ(tone.LeftVolume(), 100);
    EXPECT_EQ(tone.RightVolume(), 100);
    EXPECT_EQ(tone.Stereo(), tgFalse);
    EXPECT_EQ(tone.AMLevel(), tgAMLevel1);
    EXPECT_EQ(tone.AMAmplitude(), 0);
    EXPECT_EQ(tone.AMWaveform(), tgSine);
    EXPECT_EQ(tone.AMFrequency(), 0.5f);
    EXPECT_EQ(tone.AMUseMultiplier(), tgTrue);

    // A new generator has no image and counts everything as out of date, so its first use has to
    // build.
    EXPECT_EQ(tone.FWaveChanged, tgTrue);
    EXPECT_EQ(tone.FADSRWaveStale, tgTrue);
    EXPECT_EQ(tone.FPlainWaveStale, tgTrue);
    EXPECT_EQ(tone.FIdle, tgTrue);
    EXPECT_EQ(tone.GetDataBuffer(), nullptr);
    EXPECT_EQ(tone.GetDataSize(), 0);
    EXPECT_EQ(tone.FWaveOutDevice, 0u);
    EXPECT_EQ(tone.FOctave, 4);
    for (int i = 0; i < TGAMLevelCount; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(tone.FAMAmplitudes[i], 0);
        EXPECT_EQ(tone.FAMWaveforms[i], tgSine);
        // The defaults rise by 0.5 per level: 0.5, 1.0, 1.5 and so on.
        EXPECT_EQ(tone.FAMFrequencies[i], 0.5f * static_cast<float>(i + 1));
        EXPECT_EQ(tone.FAMOctaves[i], 4);
    }
}

// The arguments are lower bound, upper bound, value; both bounds are themselves allowed.
TEST(ToneGenParameters, LimitValueClampsToTheNearerBound) {
    EXPECT_EQ(LimitValue(20, 20000, 19), 20);
    EXPECT_EQ(LimitValue(20, 20000, 20), 20);
    EXPECT_EQ(LimitValue(20, 20000, 20000), 20000);
    EXPECT_EQ(LimitValue(20, 20000, 20001), 20000);
    EXPECT_EQ(LimitValue(-5, 5, -32768), -5);
    EXPECT_EQ(LimitValue(-5, 5, 32767), 5);
    EXPECT_EQ(GetPercentage(-1), 0);
    EXPECT_EQ(GetPercentage(101), 100);
    EXPECT_EQ(GetPercentage(42), 42);
}

// Setter and getter are stored as callables, so one loop can drive properties with different
// member functions.
struct NumberProperty {
    const char* Name;
    std::function<void(TToneGen&, std::int16_t)> Set;
    std::function<std::int16_t(const TToneGen&)> Get;
    std::int16_t Min;
    std::int16_t Max;
};

const NumberProperty NumberProperties[] = {
    {"Frequency", &TToneGen::SetFrequency, &TToneGen::Frequency, 20, 20000},
    {"Duration", &TToneGen::SetDuration, &TToneGen::Duration, 10, 32767},
    {"Attack", &TToneGen::SetAttack, &TToneGen::Attack, 0, 100},
    {"Hold", &TToneGen::SetHold, &TToneGen::Hold, 0, 100},
    {"Decay", &TToneGen::SetDecay, &TToneGen::Decay, 0, 100},
    {"Sustain", &TToneGen::SetSustain, &TToneGen::Sustain, 0, 100},
    {"Release", &TToneGen::SetRelease, &TToneGen::Release, 0, 100},
    {"LeftVolume", &TToneGen::SetLeftVolume, &TToneGen::LeftVolume, 0, 100},
    {"RightVolume", &TToneGen::SetRightVolume, &TToneGen::RightVolume, 0, 100},
    {"AMAmplitude", &TToneGen::SetAMAmplitude, &TToneGen::AMAmplitude, 0, 100},
};

// Tries both ends of the 16-bit range and the neighbours of each bound, where a wrong comparison
// would show.
TEST(ToneGenParameters, EveryNumericSetterClampsIntoItsRange) {
    for (const NumberProperty& property : NumberProperties) {
        const std::int16_t min = property.Min;
        const std::int16_t max = property.Max;
        const struct {
            std::int16_t Value;
            std::int16_t Expected;
        } cases[] = {
            {-32768, min},
            {static_cast<std::int16_t>(min - 1), min},
            {min, min},
            {static_cast<std::int16_t>(min + 1), static_cast<std::int16_t>(min + 1)},
            {static_cast<std::int16_t>(max - 1), static_cast<std::int16_t>(max - 1)},
            {max, max},
            {static_cast<std::int16_t>(max == 32767 ? max : max + 1), max},
            {32767, max},
        };
        for (const auto& c : cases) {
            // A new generator for each value, so that a setter that did nothing cannot pass on the
            // value left by the case before.
            TToneGen tone(nullptr);
            property.Set(tone, c.Value);
            EXPECT_EQ(property.Get(tone), c.Expected) << property.Name << " set to " << c.Value;
        }
    }
}

// A frequency of 0 is no special case: it becomes the lowest tone, 20 Hz, and not silence.
TEST(ToneGenParameters, NamedClampsOfTheFrequencyAndDuration) {
    TToneGen tone(nullptr);
    // The editor sends its rests as frequency 0.
    tone.SetFrequency(0);
    EXPECT_EQ(tone.Frequency(), 20);
    tone.SetDuration(9);
    EXPECT_EQ(tone.Duration(), 10);
}

// Values outside the enumerations come back as they went in, and a truth value of 5 is not turned
// into 1. Code that reads these properties must therefore cope with any value.
TEST(ToneGenParameters, EnumerationsAndTruthValuesAreStoredUnchecked) {
    TToneGen tone(nullptr);
    tone.SetWaveform(static_cast<TTGWave>(9));
    tone.SetResolution(static_cast<TTGResolution>(7));
    tone.SetQuality(static_cast<TTGQuality>(200));
    tone.SetStereo(5);
    tone.SetAsync(0);
    tone.SetLoop(3);
    tone.SetAMMultiplier(0);
    EXPECT_EQ(tone.Waveform(), 9);
    EXPECT_EQ(tone.Resolution(), 7);
    EXPECT_EQ(tone.Quality(), 200);
    EXPECT_EQ(tone.Stereo(), 5);
    EXPECT_EQ(tone.Async(), 0);
    EXPECT_EQ(tone.Loop(), 3);
    EXPECT_EQ(tone.AMUseMultiplier(), 0);
}

// Each action writes the value the property already holds, so a setter that compared old and
// new would leave its flag alone.
struct FlagCase {
    const char* Name;
    std::function<void(TToneGenProbe&)> Act;
    bool WaveChanged;
    bool ADSRWaveStale;
};

// Three groups: what shapes the wave itself raises FWaveChanged, the five envelope settings raise
// only FADSRWaveStale, and playback settings, volumes and invalid notes raise nothing. A setter
// put in the wrong group would cause a needless build or leave an old sound in use.
const FlagCase FlagCases[] = {
    {"SetFrequency", [](TToneGenProbe& t) { t.SetFrequency(t.Frequency()); }, true, false},
    {"SetDuration", [](TToneGenProbe& t) { t.SetDuration(t.Duration()); }, true, false},
    {"SetWaveform", [](TToneGenProbe& t) { t.SetWaveform(t.Waveform()); }, true, false},
    {"SetResolution", [](TToneGenProbe& t) { t.SetResolution(t.Resolution()); }, true, false},
    {"SetQuality", [](TToneGenProbe& t) { t.SetQuality(t.Quality()); }, true, false},
    {"SetStereo", [](TToneGenProbe& t) { t.SetStereo(t.Stereo()); }, true, false},
    {"SetAttack", [](TToneGenProbe& t) { t.SetAttack(t.Attack()); }, false, true},
    {"SetHold", [](TToneGenProbe& t) { t.SetHold(t.Hold()); }, false, true},
    {"SetDecay", [](TToneGenProbe& t) { t.SetDecay(t.Decay()); }, false, true},
    {"SetSustain", [](TToneGenProbe& t) { t.SetSustain(t.Sustain()); }, false, true},
    {"SetRelease", [](TToneGenProbe& t) { t.SetRelease(t.Release()); }, false, true},
    {"SetAMLevel", [](TToneGenProbe& t) { t.SetAMLevel(t.AMLevel()); }, true, false},
    {"SetAMAmplitude", [](TToneGenProbe& t) { t.SetAMAmplitude(t.AMAmplitude()); }, true, false},
    {"SetAMWaveform", [](TToneGenProbe& t) { t.SetAMWaveform(t.AMWaveform()); }, true, false},
    {"SetAMFrequency", [](TToneGenProbe& t) { t.SetAMFrequency(t.AMFrequency()); }, true, false},
    {"SetAMMultiplier", [](TToneGenProbe& t) { t.SetAMMultiplier(t.AMUseMultiplier()); }, true,
     false},
    {"ResetAM", [](TToneGenProbe& t) { t.ResetAM(); }, true, false},
    {"SetAMParameter", [](TToneGenProbe& t) { t.SetAMParameter(tgAMLevel2, 1.0f, 0, tgSine); },
     true, false},
    {"SetNote valid", [](TToneGenProbe& t) { t.SetNote("A"); }, true, false},
    {"SetAMNote valid", [](TToneGenProbe& t) { t.SetAMNote(tgAMLevel1, "A"); }, true, false},
    {"SetNote invalid", [](TToneGenProbe& t) { t.SetNote("H"); }, false, false},
    {"SetAMNote invalid", [](TToneGenProbe& t) { t.SetAMNote(tgAMLevel1, "H"); }, false, false},
    {"SetAsync", [](TToneGenProbe& t) { t.SetAsync(t.Async()); }, false, false},
    {"SetLoop", [](TToneGenProbe& t) { t.SetLoop(t.Loop()); }, false, false},
    {"SetLeftVolume", [](TToneGenProbe& t) { t.SetLeftVolume(t.LeftVolume()); }, false, false},
    {"SetRightVolume", [](TToneGenProbe& t) { t.SetRightVolume(t.RightVolume()); }, false, false},
    {"Stop", [](TToneGenProbe& t) { t.Stop(); }, false, false},
    {"PresetVolume", [](TToneGenProbe& t) { t.PresetVolume(); }, false, false},
};

TEST(ToneGenParameters, EachEventRaisesOnlyItsChangeFlag) {
    for (const FlagCase& c : FlagCases) {
        TToneGenProbe tone(nullptr);
        // Construction raises all the flags, so without this the raised ones would prove nothing.
        tone.ClearChangeFlags();
        c.Act(tone);
        EXPECT_EQ(tone.FWaveChanged, c.WaveChanged ? tgTrue : tgFalse) << c.Name;
        EXPECT_EQ(tone.FADSRWaveStale, c.ADSRWaveStale ? tgTrue : tgFalse) << c.Name;
        EXPECT_EQ(tone.FPlainWaveStale, tgFalse) << c.Name;
    }
}

// A level is 65535 * percent / 100, cut to an integer: 50 percent gives 32767 or 0x7FFF, 1 percent
// gives 655 or 0x028F. The right level is shifted into the high half, so 75 left and 1 right make
// 0x028FBFFF. The last case shows that 150 and -3 are clamped to 100 and 0 before the word is
// made.
TEST(ToneGenVolume, SetVolumeWritesTheLevelsAsOneWord) {
    const struct {
        std::int16_t Left;
        std::int16_t Right;
        std::uint32_t Word;
    } cases[] = {
        {100, 0, 0x0000FFFFu},  {0, 100, 0xFFFF0000u},   {50, 50, 0x7FFF7FFFu},
        {75, 75, 0xBFFFBFFFu},  {25, 25, 0x3FFF3FFFu},   {1, 1, 0x028F028Fu},
        {0, 0, 0x00000000u},    {100, 100, 0xFFFFFFFFu}, {75, 1, 0x028FBFFFu},
        {150, -3, 0x0000FFFFu},
    };
    TToneGen tone(nullptr);
    for (const auto& c : cases) {
        // Idle, so each setter reaches the device at once.
        tone.SetLeftVolume(c.Left);
        tone.SetRightVolume(c.Right);
        EXPECT_EQ(DeviceVolume(), c.Word) << c.Left << "% left, " << c.Right << "% right";
    }
}

// While the component is not idle, the setters only store the percentages. The next play writes
// both as one word: 25 percent right is 0x3FFF in the high half, 50 percent left is 0x7FFF in the
// low half.
TEST(ToneGenVolume, AVolumeSetWhilePlayingWaitsForTheNextPlay) {
    TToneGenProbe tone(nullptr);
    tone.SetDuration(2000);
    tone.Play(); // asynchronous, so the component is no longer idle
    ASSERT_EQ(tone.FIdle, tgFalse);
    ASSERT_EQ(DeviceVolume(), 0xFFFFFFFFu);

    tone.SetLeftVolume(50);
    tone.SetRightVolume(25);
    EXPECT_EQ(tone.LeftVolume(), 50);
    EXPECT_EQ(tone.RightVolume(), 25);
    EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu) << "the device keeps its volume while a sound plays";

    tone.Play();
    EXPECT_EQ(DeviceVolume(), 0x3FFF7FFFu) << "the next play applies both levels";
    tone.Stop();
}

TEST(ToneGenVolume, AVolumeSetWhileLoadingReachesTheDeviceAtOnce) {
    TToneGenProbe tone(nullptr);
    // Set by hand to stand for a playing sound, which would hold the volume back if loading did
    // not take precedence.
    tone.FIdle = tgFalse;
    tone.BeginLoading();
    tone.SetLeftVolume(1);
    tone.EndLoading();
    EXPECT_EQ(DeviceVolume(), 0xFFFF028Fu);
    // The same setter outside loading stores its value and leaves the device as it was.
    tone.SetRightVolume(0);
    EXPECT_EQ(DeviceVolume(), 0xFFFF028Fu) << "loading is over and a sound may play";
}

// The word comes back as the device holds it, not as a percentage and not from the component's own
// levels.
TEST(ToneGenVolume, GetVolumeReadsTheDeviceWord) {
    TToneGenProbe tone(nullptr);
    platform::waveOutSetVolume(0, 0x1234ABCDu);
    EXPECT_EQ(tone.GetVolume(), 0x1234ABCDu);
}

// Such a device keeps its level in the low half of the word. GetVolume copies it into the high
// half, so 0x8000 is read as 0x80008000 and callers can treat both kinds of device alike.
TEST(ToneGenVolume, ASingleLevelDeviceReportsItsLevelForBothChannels) {
    const struct {
        std::uint32_t Set;
        std::uint32_t Expected;
    } cases[] = {
        {0x00008000u, 0x80008000u},
        {0x0000FFFFu, 0xFFFFFFFFu},
        {0x00000001u, 0x00010001u},
        {0x00000000u, 0x00000000u},
    };
    TToneGenProbe tone(nullptr);
    platform::SetDeviceHasSeparateLevels(false);
    for (const auto& c : cases) {
        platform::waveOutSetVolume(0, c.Set);
        EXPECT_EQ(tone.GetVolume(), c.Expected) << std::hex << "device level 0x" << c.Set;
    }
    // The setting belongs to the process and not to this tone, so it would otherwise carry over
    // into later tests.
    platform::SetDeviceHasSeparateLevels(true);
}

// A failed read gives 0 and not the word that device 0 holds at the time.
TEST(ToneGenVolume, AVolumeThatCannotBeReadIsZero) {
    TToneGenProbe tone(nullptr);
    platform::waveOutSetVolume(0, 0x12345678u);
    tone.FWaveOutDevice = 7; // no such device
    EXPECT_EQ(tone.GetVolume(), 0u);
    // Put back before the tone is destroyed, because the last instance to go writes the saved
    // volume to a device.
    tone.FWaveOutDevice = 0;
}

TEST(ToneGenInstances, TheFirstInstanceSavesTheVolumeAndTheLastGivesItBack) {
    // A generator left alive elsewhere would make the one below not the first, and nothing would
    // be saved.
    ASSERT_EQ(TToneGen::InstanceCount(), 0);
    platform::waveOutSetVolume(0, 0x12345678u);

    auto first = std::make_unique<TToneGen>(nullptr);
    EXPECT_EQ(TToneGen::InstanceCount(), 1);
    EXPECT_EQ(TToneGen::GetOriginalVolume(), 0x12345678u);
    EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu) << "the first instance sets full volume";

    // A change made from outside between the two creations. It tells a second instance that leaves
    // the device alone from one that sets full volume again or saves anew.
    platform::waveOutSetVolume(0, 0x11112222u);
    auto second = std::make_unique<TToneGen>(nullptr);
    EXPECT_EQ(TToneGen::InstanceCount(), 2);
    EXPECT_EQ(DeviceVolume(), 0x11112222u) << "a second instance leaves the device alone";
    EXPECT_EQ(TToneGen::GetOriginalVolume(), 0x12345678u);

    first.reset();
    EXPECT_EQ(TToneGen::InstanceCount(), 1);
    EXPECT_EQ(DeviceVolume(), 0x11112222u) << "destroying the first of two leaves it alone";

    second.reset();
    EXPECT_EQ(TToneGen::InstanceCount(), 0);
    EXPECT_EQ(DeviceVolume(), 0x12345678u) << "the last one writes the saved volume back";

    // The count has been back at 0, so the next creation is a first one again and must save this
    // word, not reuse 0x12345678.
    platform::waveOutSetVolume(0, 0x0000ABCDu);
    {
        TToneGen again(nullptr);
        EXPECT_EQ(TToneGen::GetOriginalVolume(), 0x0000ABCDu) << "a new first instance saves again";
    }
    EXPECT_EQ(DeviceVolume(), 0x0000ABCDu);
}

// The owner's end destroys both generators while one still plays, and that has to stop the sound,
// bring the count to 0 and restore the volume.
TEST(ToneGenInstances, AnOwnerDestroysItsToneGenerators) {
    ASSERT_EQ(TToneGen::InstanceCount(), 0);
    platform::waveOutSetVolume(0, 0x0F0F0F0Fu);
    {
        platform::TComponent owner(nullptr);
        // Not deleted here: the owner passed to the constructor destroys it.
        new TToneGen(&owner);
        auto* playing = new TToneGen(&owner);
        // Five seconds, so the sound cannot have ended by itself when the owner goes.
        playing->SetDuration(5000);
        playing->Play();
        EXPECT_EQ(TToneGen::InstanceCount(), 2);
    }
    EXPECT_EQ(TToneGen::InstanceCount(), 0);
    EXPECT_FALSE(platform::IsSoundPlaying()) << "destruction stops the sound";
    EXPECT_EQ(DeviceVolume(), 0x0F0F0F0Fu);
}

// Instances created and destroyed on several threads at once: the count ends at 0 and the volume
// found before the first of them is the one given back, whatever the interleaving. With a plain
// counter, lost updates leave it off 0, and a first creation that races a last destruction
// saves full volume as the original.
TEST(ToneGenInstances, ConcurrentCreationKeepsTheCountAndTheVolume) {
    ASSERT_EQ(TToneGen::InstanceCount(), 0);
    // Set while no instance exists, so whichever thread creates the first one finds this word.
    platform::waveOutSetVolume(0, 0x2468ACE0u);
    constexpr int threads = 8;
    constexpr int rounds = 5000;
    std::vector<std::thread> workers;
    for (int T = 0; T < threads; ++T) {
        workers.emplace_back([] {
            for (int R = 0; R < rounds; ++R) {
                // Destroyed at the end of each round, so the count can fall to 0 and rise again
                // many times in the 40000 rounds, and each such turn saves and restores the
                // volume.
                TToneGen tone(nullptr);
            }
        });
    }
    // The count and the volume are final only when the last thread has ended.
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(TToneGen::InstanceCount(), 0);
    EXPECT_EQ(DeviceVolume(), 0x2468ACE0u) << "the last instance restores the volume found first";
}

} // namespace
