#pragma once
// The device volume word behind waveOutGetVolume and waveOutSetVolume, as the audio callback
// reads it: lock-free, so the callback may call it for every buffer.

#include <cstdint>

namespace platform {

inline constexpr std::int32_t FullChannelLevel = 0xFFFF;

// The levels that scale the left and right samples, 0..FullChannelLevel each; a device with a
// single level gives its low half to both.
struct ChannelLevels {
    std::int32_t left;
    std::int32_t right;
};
ChannelLevels CurrentChannelLevels();

} // namespace platform
