/*
 * Holds a packed volume word and a separate-levels flag as process-wide atomics; the waveOut
 * functions store and report the word for device 0 alone, and CurrentChannelLevels unpacks it into
 * left and right levels.
 */
#include "DeviceVolume.h"

#include "SoundOutput.h"
#include "testing/SoundOutputProbe.h"

#include <atomic>

namespace platform {

namespace {

constexpr std::uint32_t LevelMask = 0xFFFF;
constexpr std::uint32_t NoError = 0;
constexpr std::uint32_t BadDeviceId = 2;

constinit std::atomic<std::uint32_t> volumeWord{0xFFFFFFFF};
constinit std::atomic<bool> separateLevels{true};

} // namespace

ChannelLevels CurrentChannelLevels() {
    const std::uint32_t word = volumeWord.load(std::memory_order_relaxed);
    const auto left = static_cast<std::int32_t>(word & LevelMask);
    // With the word 0x40008000 the left level is 0x8000 and the right 0x4000, or 0x8000 for both
    // when the levels are not separate.
    const auto right = separateLevels.load(std::memory_order_relaxed)
                           ? static_cast<std::int32_t>(word >> 16)
                           : left;
    return {left, right};
}

std::uint32_t waveOutGetDevCaps(std::uint32_t device, WAVEOUTCAPS& caps) {
    if (device != 0) {
        return BadDeviceId;
    }
    caps.dwSupport = WAVECAPS_VOLUME | (separateLevels.load() ? WAVECAPS_LRVOLUME : 0);
    return NoError;
}

std::uint32_t waveOutGetVolume(std::uint32_t device, std::uint32_t& volume) {
    if (device != 0) {
        return BadDeviceId;
    }
    const std::uint32_t word = volumeWord.load();
    // Without separate levels the high half reads as zero, but the stored word keeps it, so it
    // counts again once the flag is set.
    volume = separateLevels.load() ? word : word & LevelMask;
    return NoError;
}

std::uint32_t waveOutSetVolume(std::uint32_t device, std::uint32_t volume) {
    if (device != 0) {
        return BadDeviceId;
    }
    volumeWord.store(volume);
    return NoError;
}

void SetDeviceHasSeparateLevels(bool separate) {
    separateLevels.store(separate);
}

} // namespace platform
