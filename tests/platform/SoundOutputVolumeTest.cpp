// The device volume: the word the volume calls read and write, and what it does to the samples.
#include "SoundOutputTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace soundtest;
using platform::WAVECAPS_LRVOLUME;
using platform::WAVECAPS_VOLUME;
using platform::WAVEOUTCAPS;

TEST(SoundOutputVolume, StartsAtFullVolumeOnBothChannels) {
    std::uint32_t word = 0;
    EXPECT_EQ(platform::waveOutGetVolume(0, word), 0u);
    EXPECT_EQ(word, 0xFFFFFFFFu);
}

// The calls are pure state: they work, and do not open the device.
TEST_F(DiskOutputTest, VolumeCallsReadAndWriteTheWordWithoutOpeningTheDevice) {
    std::uint32_t word = 0;
    EXPECT_EQ(platform::waveOutGetVolume(0, word), 0u);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(platform::waveOutSetVolume(0, 0x12345678), 0u);
    EXPECT_EQ(platform::waveOutGetVolume(0, word), 0u);
    EXPECT_EQ(word, 0x12345678u);
    WAVEOUTCAPS caps;
    EXPECT_EQ(platform::waveOutGetDevCaps(0, caps), 0u);
    EXPECT_EQ(caps.dwSupport, WAVECAPS_VOLUME | WAVECAPS_LRVOLUME);
    EXPECT_FALSE(platform::GetOutputInfo().Open);
}

TEST_F(DiskOutputTest, UnknownDeviceIsRefusedAndChangesNothing) {
    for (std::uint32_t device : {1u, 2u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("device " + std::to_string(device));
        std::uint32_t word = 0xAAAA5555;
        WAVEOUTCAPS caps;
        caps.dwSupport = 0x77;
        EXPECT_NE(platform::waveOutGetDevCaps(device, caps), 0u);
        EXPECT_EQ(caps.dwSupport, 0x77u);
        EXPECT_NE(platform::waveOutGetVolume(device, word), 0u);
        EXPECT_EQ(word, 0xAAAA5555u);
        EXPECT_NE(platform::waveOutSetVolume(device, 0), 0u);
        ASSERT_EQ(platform::waveOutGetVolume(0, word), 0u);
        EXPECT_EQ(word, 0xFFFFFFFFu);
    }
}

// With a single level the device reports no LR capability, reads back only the low half, and
// that level scales both channels.
TEST_F(DiskOutputTest, DeviceWithASingleLevel) {
    platform::SetDeviceHasSeparateLevels(false);
    WAVEOUTCAPS caps;
    ASSERT_EQ(platform::waveOutGetDevCaps(0, caps), 0u);
    EXPECT_EQ(caps.dwSupport, WAVECAPS_VOLUME);
    platform::waveOutSetVolume(0, 0xFFFF8000);
    std::uint32_t word = 0;
    platform::waveOutGetVolume(0, word);
    EXPECT_EQ(word, 0x00008000u);
    platform::SetDeviceHasSeparateLevels(true);
    platform::waveOutGetVolume(0, word);
    EXPECT_EQ(word, 0xFFFF8000u);
}

struct LevelCase {
    const char* Name;
    std::uint32_t Word;
    bool Separate;
    std::int32_t Left; // levels that reach the samples
    std::int32_t Right;
};

// Each channel is scaled by its level over 0xFFFF, truncating toward zero; full is the identity.
TEST_F(DiskOutputTest, VolumeWordScalesLeftAndRightIndependently) {
    const LevelCase cases[] = {
        {"full", 0xFFFFFFFF, true, 0xFFFF, 0xFFFF},
        {"half left, right silent", 0x00007FFF, true, 0x7FFF, 0},
        {"left silent, right full", 0xFFFF0000, true, 0, 0xFFFF},
        {"a quarter and three quarters", 0xBFFF3FFF, true, 0x3FFF, 0xBFFF},
        {"single level takes the low half for both", 0x00004000, false, 0x4000, 0x4000},
    };
    const std::vector<std::int16_t> samples = Pattern16(4000, 21); // stereo, 2000 frames
    const std::vector<std::uint8_t> image = MakeWave({1, 2, 96000, 16}, Bytes16(samples));
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::waveOutSetVolume(0, c.Word);
        platform::SetDeviceHasSeparateLevels(c.Separate);
        ASSERT_TRUE(platform::PlaySound(image.data(), image.size(), platform::SND_MEMORY));
        const std::optional<platform::PlayRecord> record = LastRecord();
        ASSERT_TRUE(record.has_value());
        const std::vector<std::int16_t> played = Played();
        const std::size_t first = CallbackStart(played, *record) + record->FirstFrame;
        ASSERT_GE(played.size(), 2 * first + samples.size());
        const std::int16_t* out = played.data() + 2 * first;
        for (std::size_t i = 0; i < samples.size(); i += 2) {
            ASSERT_EQ(out[i], samples[i] * c.Left / 0xFFFF) << "left of frame " << i / 2;
            ASSERT_EQ(out[i + 1], samples[i + 1] * c.Right / 0xFFFF) << "right of frame " << i / 2;
        }
    }
}

// A change of volume reaches a sound that is already playing.
TEST_F(DiskOutputTest, VolumeChangeAppliesToTheSoundInProgress) {
    const std::vector<std::uint8_t> image =
        MakeWave({1, 1, 96000, 16}, Bytes16(std::vector<std::int16_t>(96000 * 3, 20000)));
    ASSERT_TRUE(platform::PlaySound(image.data(), image.size(),
                                    platform::SND_MEMORY | platform::SND_ASYNC));
    ASSERT_TRUE(WaitFor([] { return LastRecord() && LastRecord()->FramesTaken > 1024; },
                        std::chrono::seconds(10)));
    platform::waveOutSetVolume(0, 0x00000000);
    const std::uint64_t changedAt = platform::GetPlaybackClock().FramesTaken;
    ASSERT_TRUE(
        WaitFor([&] { return platform::GetPlaybackClock().FramesTaken > changedAt + 4 * 512; },
                std::chrono::seconds(10)));
    const platform::PlayRecord record = *LastRecord();
    platform::PlaySound(nullptr, 0, 0);
    const std::vector<std::int16_t> played = Played();
    const std::size_t lead = CallbackStart(played, record);
    ASSERT_GE(played.size(), 2 * (lead + changedAt + 2048));
    EXPECT_EQ(played[2 * (lead + record.FirstFrame)], 20000);
    // The buffer being produced at the change may still be loud; the ones after it are silent.
    for (std::uint64_t frame = changedAt + 512; frame < changedAt + 2048; ++frame) {
        ASSERT_EQ(played[2 * (lead + frame)], 0) << "frame " << frame;
    }
}

} // namespace
