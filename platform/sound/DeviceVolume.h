#pragma once
// The device volume word behind waveOutGetVolume and waveOutSetVolume, as the audio callback
// reads it: lock-free, so the callback may read it for every buffer. The output holds the one
// instance (OutputDevice::Volume).

#include <atomic>
#include <cstdint>

namespace platform {

inline constexpr std::int32_t FullChannelLevel = 0xFFFF;

// The levels that scale the left and right samples, 0..FullChannelLevel each; a device with a
// single level gives its low half to both.
struct ChannelLevels {
    std::int32_t Left;
    std::int32_t Right;
};

class DeviceVolume {
  public:
    ChannelLevels Levels() const;
    // The word as waveOutGetVolume gives it: only the low half for a device with a single level.
    std::uint32_t Word() const;
    void SetWord(std::uint32_t word) { FWord.store(word); }
    bool SeparateLevels() const { return FSeparate.load(); }
    void SetSeparateLevels(bool separate) { FSeparate.store(separate); }

  private:
    // Written by any thread, read by the callback for every buffer.
    std::atomic<std::uint32_t> FWord{0xFFFFFFFF};
    std::atomic<bool> FSeparate{true};
};

} // namespace platform
