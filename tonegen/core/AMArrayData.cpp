/*
 * Converts the AM level table to bytes and reads single words back, using shifts so that the byte
 * order does not depend on the host.
 */
#include "AMArrayData.h"

#include <bit>

namespace tonegen {

namespace {

// Advances the caller's pointer, so successive calls lay words end to end; 0x01020304 is stored as
// 04 03 02 01.
void PutWord(std::uint8_t*& at, std::uint32_t word) {
    for (std::size_t i = 0; i < AMWordSize; ++i) {
        *at++ = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

} // namespace

std::array<std::uint8_t, AMArrayDataSize>
AMArrayBytes(const std::array<std::int16_t, TGAMLevelCount>& amplitudes,
             const std::array<TTGWave, TGAMLevelCount>& waveforms,
             const std::array<float, TGAMLevelCount>& frequencies) {
    std::array<std::uint8_t, AMArrayDataSize> bytes{};
    std::uint8_t* at = bytes.data();
    PutWord(at, static_cast<std::uint32_t>(AMLastIndex));
    for (std::size_t k = 0; k < TGAMLevelCount; ++k) {
        // Widened while still signed: -1 is stored as FFFFFFFF, not 0000FFFF.
        PutWord(at, static_cast<std::uint32_t>(std::int32_t{amplitudes[k]}));
        PutWord(at, std::uint32_t{waveforms[k]});
        PutWord(at, std::bit_cast<std::uint32_t>(frequencies[k]));
    }
    return bytes;
}

std::uint32_t AMWordAt(const std::uint8_t* bytes) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < AMWordSize; ++i) {
        word |= std::uint32_t{bytes[i]} << (8 * i);
    }
    return word;
}

} // namespace tonegen
