#pragma once
// The Reference variant: the synthesis and envelope rules carried out literally, sample by
// sample and phase by phase, exactly as they are stated. This is the definition of a tone's
// bytes. Every other variant (Scalar, Avx2) must give the same bytes for every parameter set,
// which the oracle suites and the image fuzzer check against these functions; where a fast path
// and this file disagree, this file is right.
//
// Slow on purpose, and shares nothing with the fast variants but the parameter types: no
// helper of theirs may creep in here, or a fault in it would agree with itself.

#include <cstdint>
#include <vector>

#include "SampleFormat.h"
#include "ToneParameters.h"

namespace tonegen::reference {

// Adds every partial of tone into data (size bytes, and the tail behind it for a last frame that
// straddles the end), partial by partial with one noise source that starts at 1. The data must
// start as silence. Throws platform::EZeroDivide and platform::EInvalidOp as a build does, with
// the partials before the failing one added.
void SynthesizeTone(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                    const ToneParameters& tone);

// Adds the single partial of the given amplitude, frequency and waveform, drawing noise from
// and advancing noiseState.
void AddPartial(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                std::int32_t amplitude, std::int32_t frequency, TTGWave wave,
                std::uint32_t& noiseState);

// Applies the envelope in place to the size bytes of data (and the frame after them).
void ApplyEnvelope(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                   const EnvelopeParameters& envelope);

// Everything a build reads.
struct Build {
    TTGResolution Resolution = tg16Bit;
    TTGQuality Quality = tgHiQ;
    TTGBool Stereo = tgFalse;
    std::int16_t Duration = 100;
    ToneParameters Tone;
    bool Envelope = false;
    EnvelopeParameters Shape;
};

// The whole image a build makes (header, data, tail). When synthesis throws, image holds what
// was built so far and the exception goes on.
void Image(const Build& build, std::vector<std::uint8_t>& image);

} // namespace tonegen::reference
