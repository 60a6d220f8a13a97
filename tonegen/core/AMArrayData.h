#pragma once
// The stored form of the AM level table ("AMArrayData"), written in one place for the component,
// the song file and the window's stored settings alike.

#include <array>
#include <cstdint>

#include "ToneLimits.h"
#include "ToneTypes.h"

namespace tonegen {

// The table's AMArrayDataSize bytes: AMLastIndex, then each level's amplitude, waveform and
// frequency as little-endian 32-bit words (the frequency's single-precision bits).
std::array<std::uint8_t, AMArrayDataSize>
AMArrayBytes(const std::array<std::int16_t, TGAMLevelCount>& amplitudes,
             const std::array<TTGWave, TGAMLevelCount>& waveforms,
             const std::array<float, TGAMLevelCount>& frequencies);

// The little-endian 32-bit word at bytes.
std::uint32_t AMWordAt(const std::uint8_t* bytes);

} // namespace tonegen
