/*
 * Checks the parameters of a tone generator, the device volume it controls and the bookkeeping
 * shared by its instances. Setters clamp numbers, store enumerations as given and raise a flag
 * that tells a later play which image is out of date. Volume goes to the device at once while the
 * component is idle or loading, and otherwise waits for the next play. The first instance saves
 * the device volume and the last one to go writes it back, so these tests share process-wide state
 * and several of them require an instance count of 0 at the start.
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

// Reads device 0 directly, not through a component, so a test sees what actually reached the
// device. The low 16 bits are the left level and the high 16 bits the right one.
std::uint32_t DeviceVolume() {
    std::uint32_t Word = 0;
    platform::waveOutGetVolume(0, Word);
    return Word;
}

TEST(ToneGenParameters, ConstructionGivesTheDefaults) {
    TToneGenProbe Tone(nullptr);
    EXPECT_EQ(Tone.Frequency(), 440);
    EXPECT_EQ(Tone.Duration(), 100);
    EXPECT_EQ(Tone.Waveform(), tgSine);
    EXPECT_EQ(Tone.Attack(), 10);
    EXPECT_EQ(Tone.Hold(), 5);
    EXPECT_EQ(Tone.Decay(), 20);
    EXPECT_EQ(Tone.Sustain(), 50);
    EXPECT_EQ(Tone.Release(), 30);
    EXPECT_EQ(Tone.Async(), tgTrue);
    EXPECT_EQ(Tone.Loop(), tgFalse);
    EXPECT_EQ(Tone.Resolution(), tg16Bit);
    EXPECT_EQ(Tone.Quality(), tgHiQ);
    EXPECT_EQ(Tone.LeftVolume(), 100);
    EXPECT_EQ(Tone.RightVolume(), 100);
    EXPECT_EQ(Tone.Stereo(), tgFalse);
    EXPECT_EQ(Tone.AMLevel(), tgAMLevel1);
    EXPECT_EQ(Tone.AMAmplitude(), 0);
    EXPECT_EQ(Tone.AMWaveform(), tgSine);
    EXPECT_EQ(Tone.AMFrequency(), 0.5f);
    EXPECT_EQ(Tone.AMUseMultiplier(), tgTrue);

    // A new component has no image and all three flags up, so neither kind of sound counts as
    // ready.
    EXPECT_EQ(Tone.FWaveChanged, tgTrue);
    EXPECT_EQ(Tone.FADSRWaveStale, tgTrue);
    EXPECT_EQ(Tone.FPlainWaveStale, tgTrue);
    EXPECT_EQ(Tone.FIdle, tgTrue);
    EXPECT_EQ(Tone.GetDataBuffer(), nullptr);
    EXPECT_EQ(Tone.GetDataSize(), 0);
    EXPECT_EQ(Tone.FWaveOutDevice, 0u);
    EXPECT_EQ(Tone.FOctave, 4);
    for (int i = 0; i < TGAMLevelCount; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(Tone.FAMAmplitudes[i], 0);
        EXPECT_EQ(Tone.FAMWaveforms[i], tgSine);
        // The defaults climb in steps of one half: 0.5 for the first level, 1.0 for the second,
        // 1.5 for the third. These values are exact in a float, so comparing with EXPECT_EQ is
        // sound.
        EXPECT_EQ(Tone.FAMFrequencies[i], 0.5f * static_cast<float>(i + 1));
        EXPECT_EQ(Tone.FAMOctaves[i], 4);
    }
}

// The bounds belong to the range and come back unchanged. GetPercentage is the same clamp with the
// range 0 to 100.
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

// One clamped property with its setter, getter and inclusive range. The std::function members are
// filled from pointers to member functions, so one loop can drive properties that have nothing but
// their signature in common.
struct NumberProperty {
    const char* Name;
    std::function<void(TToneGen&, std::int16_t)> Set;
    std::function<std::int16_t(const TToneGen&)> Get;
    std::int16_t Min;
    std::int16_t Max;
};

// A new clamped 16-bit property needs a row here to be covered by the test below. Duration is the
// odd one: its upper bound is the largest value the type can hold.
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

// Tries both ends of the 16-bit range, both bounds and their neighbours on either side. For Attack
// that means -1 gives 0, 1 stays 1, 99 stays 99 and 101 gives 100. Duration has no value above
// 32767, so its row repeats the maximum where the others go one past it; adding 1 would not fit
// the type.
TEST(ToneGenParameters, EveryNumericSetterClampsIntoItsRange) {
    for (const NumberProperty& Property : NumberProperties) {
        const std::int16_t Min = Property.Min;
        const std::int16_t Max = Property.Max;
        const struct {
            std::int16_t Value;
            std::int16_t Expected;
        } Cases[] = {
            {-32768, Min},
            {static_cast<std::int16_t>(Min - 1), Min},
            {Min, Min},
            {static_cast<std::int16_t>(Min + 1), static_cast<std::int16_t>(Min + 1)},
            {static_cast<std::int16_t>(Max - 1), static_cast<std::int16_t>(Max - 1)},
            {Max, Max},
            {static_cast<std::int16_t>(Max == 32767 ? Max : Max + 1), Max},
            {32767, Max},
        };
        for (const auto& Case : Cases) {
            // A fresh component for each value, so that a setter which ignored its argument could
            // not pass on the result of the case before.
            TToneGen Tone(nullptr);
            Property.Set(Tone, Case.Value);
            EXPECT_EQ(Property.Get(Tone), Case.Expected)
                << Property.Name << " set to " << Case.Value;
        }
    }
}

TEST(ToneGenParameters, NamedClampsOfTheFrequencyAndDuration) {
    TToneGen Tone(nullptr);
    // The editor sends its rests as frequency 0.
    Tone.SetFrequency(0);
    EXPECT_EQ(Tone.Frequency(), 20);
    Tone.SetDuration(9);
    EXPECT_EQ(Tone.Duration(), 10);
}

// Values outside the enumerations come back as they went in, so code that reads them has to cope
// with a number that names no member. Truth values are not normalised either: 5 and 3 both read
// back unchanged rather than as tgTrue.
TEST(ToneGenParameters, EnumerationsAndTruthValuesAreStoredUnchecked) {
    TToneGen Tone(nullptr);
    Tone.SetWaveform(static_cast<TTGWave>(9));
    Tone.SetResolution(static_cast<TTGResolution>(7));
    Tone.SetQuality(static_cast<TTGQuality>(200));
    Tone.SetStereo(5);
    Tone.SetAsync(0);
    Tone.SetLoop(3);
    Tone.SetAMMultiplier(0);
    EXPECT_EQ(Tone.Waveform(), 9);
    EXPECT_EQ(Tone.Resolution(), 7);
    EXPECT_EQ(Tone.Quality(), 200);
    EXPECT_EQ(Tone.Stereo(), 5);
    EXPECT_EQ(Tone.Async(), 0);
    EXPECT_EQ(Tone.Loop(), 3);
    EXPECT_EQ(Tone.AMUseMultiplier(), 0);
}

// Each action writes the value the property already holds, so a setter that compared old and
// new would leave its flag alone.
struct FlagCase {
    const char* Name;
    // Runs against a component whose flags have just been cleared.
    std::function<void(TToneGenProbe&)> Act;
    // Expected state of FWaveChanged afterwards: the basic tone itself is out of date.
    bool WaveChanged;
    // Expected state of FADSRWaveStale afterwards: just the enveloped image is out of date.
    bool ADSRWaveStale;
};

// Setters that shape the tone or its modulation raise FWaveChanged, and the five envelope setters
// raise FADSRWaveStale instead. Volume, Async, Loop and Stop raise nothing, since they affect how
// an image is played and not its samples. The invalid notes belong to the same group because a
// failed name stores nothing.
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

// The flags are cleared first because construction leaves all three up. FPlainWaveStale must stay
// down in every row: no setter raises it, and PlaybackTest shows it going up when an enveloped
// image is built.
TEST(ToneGenParameters, EachEventRaisesOnlyItsChangeFlag) {
    for (const FlagCase& Case : FlagCases) {
        TToneGenProbe Tone(nullptr);
        Tone.ClearChangeFlags();
        Case.Act(Tone);
        EXPECT_EQ(Tone.FWaveChanged, Case.WaveChanged ? tgTrue : tgFalse) << Case.Name;
        EXPECT_EQ(Tone.FADSRWaveStale, Case.ADSRWaveStale ? tgTrue : tgFalse) << Case.Name;
        EXPECT_EQ(Tone.FPlainWaveStale, tgFalse) << Case.Name;
    }
}

TEST(ToneGenVolume, SetVolumeWritesTheLevelsAsOneWord) {
    // A percentage becomes a 16-bit level as level * 65535 / 100, rounded down. 50 gives 32767
    // (0x7FFF), 1 gives 655 (0x028F) and 75 gives 49151 (0xBFFF). In the last row 150 and -3 are
    // clamped to 100 and 0 before the conversion.
    const struct {
        std::int16_t Left;
        std::int16_t Right;
        std::uint32_t Word;
    } Cases[] = {
        {100, 0, 0x0000FFFFu},  {0, 100, 0xFFFF0000u},   {50, 50, 0x7FFF7FFFu},
        {75, 75, 0xBFFFBFFFu},  {25, 25, 0x3FFF3FFFu},   {1, 1, 0x028F028Fu},
        {0, 0, 0x00000000u},    {100, 100, 0xFFFFFFFFu}, {75, 1, 0x028FBFFFu},
        {150, -3, 0x0000FFFFu},
    };
    // One component serves all rows, so each row also has to replace both levels left by the row
    // before it.
    TToneGen Tone(nullptr);
    for (const auto& Case : Cases) {
        // Idle, so each setter reaches the device at once.
        Tone.SetLeftVolume(Case.Left);
        Tone.SetRightVolume(Case.Right);
        EXPECT_EQ(DeviceVolume(), Case.Word) << Case.Left << "% left, " << Case.Right << "% right";
    }
}

TEST(ToneGenVolume, AVolumeSetWhilePlayingWaitsForTheNextPlay) {
    TToneGenProbe Tone(nullptr);
    Tone.SetDuration(2000);
    Tone.Play(); // asynchronous, so the component is no longer idle
    ASSERT_EQ(Tone.FIdle, tgFalse);
    // Full volume comes from the constructor, as this is the first instance, and Play writes the
    // default 100 percent on both sides.
    ASSERT_EQ(DeviceVolume(), 0xFFFFFFFFu);

    Tone.SetLeftVolume(50);
    Tone.SetRightVolume(25);
    EXPECT_EQ(Tone.LeftVolume(), 50);
    EXPECT_EQ(Tone.RightVolume(), 25);
    EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu) << "the device keeps its volume while a sound plays";

    Tone.Play();
    // The right level of 25 percent is the high half, 0x3FFF, and the left level of 50 percent the
    // low half, 0x7FFF.
    EXPECT_EQ(DeviceVolume(), 0x3FFF7FFFu) << "the next play applies both levels";
    Tone.Stop();
}

TEST(ToneGenVolume, AVolumeSetWhileLoadingReachesTheDeviceAtOnce) {
    TToneGenProbe Tone(nullptr);
    // Busy is set by hand, with no sound playing, so that loading is the one reason left for the
    // write to go through.
    Tone.FIdle = tgFalse;
    Tone.BeginLoading();
    Tone.SetLeftVolume(1);
    Tone.EndLoading();
    // The left level of 1 percent is 0x028F in the low half; the right half still holds full
    // volume.
    EXPECT_EQ(DeviceVolume(), 0xFFFF028Fu);
    Tone.SetRightVolume(0);
    EXPECT_EQ(DeviceVolume(), 0xFFFF028Fu) << "loading is over and a sound may play";
}

// The four bytes of the word all differ, so swapped halves or swapped bytes would show.
TEST(ToneGenVolume, GetVolumeReadsTheDeviceWord) {
    TToneGenProbe Tone(nullptr);
    platform::waveOutSetVolume(0, 0x1234ABCDu);
    EXPECT_EQ(Tone.GetVolume(), 0x1234ABCDu);
}

// A device with a single level gives it in the low half of the word, and GetVolume copies it into
// the high half: 0x8000 becomes 0x80008000. Callers can then read left and right alike on either
// kind of device.
TEST(ToneGenVolume, ASingleLevelDeviceReportsItsLevelForBothChannels) {
    const struct {
        std::uint32_t Set;
        std::uint32_t Expected;
    } Cases[] = {
        {0x00008000u, 0x80008000u},
        {0x0000FFFFu, 0xFFFFFFFFu},
        {0x00000001u, 0x00010001u},
        {0x00000000u, 0x00000000u},
    };
    TToneGenProbe Tone(nullptr);
    platform::SetDeviceHasSeparateLevels(false);
    for (const auto& Case : Cases) {
        platform::waveOutSetVolume(0, Case.Set);
        EXPECT_EQ(Tone.GetVolume(), Case.Expected) << std::hex << "device level 0x" << Case.Set;
    }
    // This switch belongs to the simulated device and outlives the component, so it has to be put
    // back for the tests that follow. The checks in the loop use EXPECT, which does not leave the
    // function, so this line is reached even after a mismatch.
    platform::SetDeviceHasSeparateLevels(true);
}

TEST(ToneGenVolume, AVolumeThatCannotBeReadIsZero) {
    TToneGenProbe Tone(nullptr);
    platform::waveOutSetVolume(0, 0x12345678u);
    Tone.FWaveOutDevice = 7; // no such device
    EXPECT_EQ(Tone.GetVolume(), 0u);
    // Back to the real device before the destructor runs, because the last instance restores the
    // saved volume.
    Tone.FWaveOutDevice = 0;
}

TEST(ToneGenInstances, TheFirstInstanceSavesTheVolumeAndTheLastGivesItBack) {
    ASSERT_EQ(TToneGen::InstanceCount(), 0);
    platform::waveOutSetVolume(0, 0x12345678u);

    auto First = std::make_unique<TToneGen>(nullptr);
    EXPECT_EQ(TToneGen::InstanceCount(), 1);
    EXPECT_EQ(TToneGen::GetOriginalVolume(), 0x12345678u);
    EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu) << "the first instance sets full volume";

    // Changed behind the components' backs to something other than full volume, so a second
    // constructor that set or saved the volume again would be noticed.
    platform::waveOutSetVolume(0, 0x11112222u);
    auto Second = std::make_unique<TToneGen>(nullptr);
    EXPECT_EQ(TToneGen::InstanceCount(), 2);
    EXPECT_EQ(DeviceVolume(), 0x11112222u) << "a second instance leaves the device alone";
    EXPECT_EQ(TToneGen::GetOriginalVolume(), 0x12345678u);

    // The instance that saved the volume goes first here. Restoring depends on the count reaching
    // 0, not on which instance did the saving.
    First.reset();
    EXPECT_EQ(TToneGen::InstanceCount(), 1);
    EXPECT_EQ(DeviceVolume(), 0x11112222u) << "destroying the first of two leaves it alone";

    Second.reset();
    EXPECT_EQ(TToneGen::InstanceCount(), 0);
    EXPECT_EQ(DeviceVolume(), 0x12345678u) << "the last one writes the saved volume back";

    // With the count back at 0, the next instance is a first one again and must save this value,
    // not keep the older one.
    platform::waveOutSetVolume(0, 0x0000ABCDu);
    {
        TToneGen Again(nullptr);
        EXPECT_EQ(TToneGen::GetOriginalVolume(), 0x0000ABCDu) << "a new first instance saves again";
    }
    EXPECT_EQ(DeviceVolume(), 0x0000ABCDu);
}

TEST(ToneGenInstances, AnOwnerDestroysItsToneGenerators) {
    ASSERT_EQ(TToneGen::InstanceCount(), 0);
    platform::waveOutSetVolume(0, 0x0F0F0F0Fu);
    {
        platform::TComponent Owner(nullptr);
        // No pointer is kept: the owner deletes its components when it is destroyed, and a delete
        // here as well would free the object twice.
        new TToneGen(&Owner);
        auto* Playing = new TToneGen(&Owner);
        // Five seconds, so the sound is still running when the owner goes out of scope and its end
        // can be put down to the destruction.
        Playing->SetDuration(5000);
        Playing->Play();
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
    // This must differ from full volume, which a first instance sets, or a wrongly saved original
    // would look right.
    platform::waveOutSetVolume(0, 0x2468ACE0u);
    constexpr int Threads = 8;
    constexpr int Rounds = 5000;
    std::vector<std::thread> Workers;
    for (int T = 0; T < Threads; ++T) {
        // Every round creates and destroys one instance, 40000 in all, so the count keeps falling
        // to 0 and rising again while other threads do the same.
        Workers.emplace_back([] {
            for (int R = 0; R < Rounds; ++R) {
                TToneGen Tone(nullptr);
            }
        });
    }
    // All threads must be finished before the count is read, as an instance still alive would hold
    // it above 0.
    for (std::thread& Worker : Workers) {
        Worker.join();
    }
    EXPECT_EQ(TToneGen::InstanceCount(), 0);
    EXPECT_EQ(DeviceVolume(), 0x2468ACE0u) << "the last instance restores the volume found first";
}

} // namespace
