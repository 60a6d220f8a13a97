#pragma once
// The synthesis rules carried out literally, sample by sample, exactly as they are stated: the
// reference that the library's fast synthesis is compared against byte for byte. Slow on
// purpose; nothing here is shared with the library but its parameter types.

#include <cstdint>
#include <vector>

#include "Envelope.h"
#include "Synthesis.h"

namespace oracle {

// Adds every partial of tone into data (size bytes, and the tail behind it for a last frame that
// straddles the end), partial by partial with one noise source that starts at 1. Throws
// platform::EZeroDivide and platform::EInvalidOp as a build does, with the partials before the
// failing one added.
void LiteralSynthesizeTone(std::uint8_t* data, std::int32_t size,
                           const tonegen::SampleFormat& format,
                           const tonegen::ToneParameters& tone);

// Adds the single partial of the given amplitude, frequency and waveform, drawing noise from
// and advancing noiseState.
void LiteralAddPartial(std::uint8_t* data, std::int32_t size, const tonegen::SampleFormat& format,
                       std::int32_t amplitude, std::int32_t frequency, TTGWave wave,
                       std::uint32_t& noiseState);

// Everything a build reads.
struct LiteralBuild {
    TTGResolution Resolution = tg16Bit;
    TTGQuality Quality = tgHiQ;
    TTGBool Stereo = tgFalse;
    std::int16_t Duration = 100;
    tonegen::ToneParameters Tone;
    bool Envelope = false;
    tonegen::EnvelopeParameters Shape;
};

// The whole image a build makes (header, data, tail). When synthesis throws, image holds what
// was built so far and the exception goes on.
void LiteralImage(const LiteralBuild& build, std::vector<std::uint8_t>& image);

} // namespace oracle
