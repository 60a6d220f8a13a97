#pragma once
// The ADSR envelope: shapes the loudness of synthesised sample data in place, frame by frame,
// with a linear attack from silence, a hold at full level, a linear decay to the sustain level,
// a stretch at that level and a linear release to silence. A pure function of its arguments.

#include <array>
#include <cstdint>

#include "BlockShaper.h"
#include "SampleFormat.h"
#include "ToneParameters.h"
#include "Variant.h"

namespace tonegen {

enum class EnvelopeCurve { Attack, Hold, Decay, Sustain, Release };

// One phase of the envelope: when it runs it covers frames First .. First + Length (k = 0 ..
// Length), but never a frame past the first frame beyond the whole frames of the data.
struct EnvelopePhase {
    EnvelopeCurve Curve = EnvelopeCurve::Attack;
    bool Runs = false;
    std::int64_t First = 0;
    std::int64_t Length = 0;
    double Multiplier = 0; // the phase's m; unused by the hold
};

// The five phases, in the order they run, for size bytes of data in frames of frameSize bytes.
std::array<EnvelopePhase, 5> PlanEnvelope(const EnvelopeParameters& envelope, std::int32_t size,
                                          int frameSize);

// Applies the envelope in place to the size bytes of sample data at data. Frames are read by
// their first sample and written back to every channel. The frame that straddles the end of the
// data or starts right after it is processed too, so the buffer must hold a frame beyond size.
// The variant's kernels (KernelsFor) choose the scalar or the vector ramps; Reference runs as
// Scalar.
void ApplyEnvelope(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                   const EnvelopeParameters& envelope, Variant variant);

// The same envelope as a shaper for synthesis, which hands it each block of frames as lanes
// before writing them: what it leaves is what ApplyEnvelope would make of the synthesised data.
// Frames past the data are silence, which the envelope keeps silent.
BlockShaper EnvelopeShaper(const EnvelopeParameters& envelope, std::int32_t size,
                           const SampleFormat& format, Variant variant);

} // namespace tonegen
