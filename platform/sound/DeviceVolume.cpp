/*
 * Puts the waveOut volume calls on top of the one DeviceVolume that OutputDevice holds. A set
 * stores the whole 32-bit word, and the cut to a single level is made only on reading, so the high
 * half is still there when separate levels are switched back on.
 */
#include "DeviceVolume.h"

#include "OutputDevice.h"
#include "SoundOutput.h"
#include "testing/SoundOutputProbe.h"

namespace platform {

namespace {

constexpr std::uint32_t LevelMask = 0xFFFF;
constexpr std::uint32_t NoError = 0;
constexpr std::uint32_t BadDeviceId = 2;

DeviceVolume& Volume() {
    return OutputDevice::Get().Volume();
}

} // namespace

ChannelLevels DeviceVolume::Levels() const {
    const std::uint32_t word = FWord.load(std::memory_order_relaxed);
    const auto left = static_cast<std::int32_t>(word & LevelMask);
    // With the word 0x80004000, left is 0x4000 and right 0x8000; a single-level device gets 0x4000
    // for both.
    const auto right =
        FSeparate.load(std::memory_order_relaxed) ? static_cast<std::int32_t>(word >> 16) : left;
    return {left, right};
}

std::uint32_t DeviceVolume::Word() const {
    const std::uint32_t word = FWord.load();
    return FSeparate.load() ? word : word & LevelMask;
}

std::uint32_t waveOutGetDevCaps(std::uint32_t device, WAVEOUTCAPS& caps) {
    // Device 0 is the only one answered for.
    if (device != 0) {
        return BadDeviceId;
    }
    caps.dwSupport = WAVECAPS_VOLUME | (Volume().SeparateLevels() ? WAVECAPS_LRVOLUME : 0);
    return NoError;
}

std::uint32_t waveOutGetVolume(std::uint32_t device, std::uint32_t& volume) {
    if (device != 0) {
        return BadDeviceId;
    }
    volume = Volume().Word();
    return NoError;
}

std::uint32_t waveOutSetVolume(std::uint32_t device, std::uint32_t volume) {
    if (device != 0) {
        return BadDeviceId;
    }
    Volume().SetWord(volume);
    return NoError;
}

void SetDeviceHasSeparateLevels(bool separate) {
    Volume().SetSeparateLevels(separate);
}

} // namespace platform
