#pragma once
// The rule of a partial's period: its constants, the length of each period (frames of one
// period restart at phase 0, and the periods' boundaries fall where the rule of products puts
// them), and the values of the frames within one period.

#include <cstdint>
#include <vector>

#include "Kernels.h"
#include "SampleFormat.h"
#include "ToneParameters.h"

namespace tonegen {

// The constants of one partial, fixed for its whole length.
struct PartialShape {
    double Span = 0;  // peak-to-peak extent of the wave in sample units
    double Low = 0;   // the wave's lowest value, where square, triangle and sawtooth start
    double High = 0;  // the square's upper value
    double T = 0;     // period in samples (not a whole number in general)
    double Omega = 0; // sine phase step per sample
    double Step = 0;  // ramp step per sample of triangle and sawtooth
    std::int64_t Half = 0;
};

// The constants of a sounding partial. Throws platform::EZeroDivide for a triangle whose half
// period comes out as 0 samples.
PartialShape ShapePartial(const Partial& partial, const SampleFormat& format);

// Period lengths are computed this many at a time at most.
inline constexpr int MaxPeriodBatch = 64;

// The lengths of periods n .. n + count - 1 (count <= MaxPeriodBatch) by the period rule:
// trunc(n * T - trunc((n - 1) * T)), both products in extended precision. Every length is
// trunc(T) or trunc(T) + 1.
void PeriodLengths(long double t, std::int64_t n, std::int64_t* lengths, int count,
                   const Kernels& kernels);

// The values v of frames 0 .. count - 1 of a period of a sine, square, triangle or sawtooth.
std::vector<double> PeriodValues(TTGWave wave, const PartialShape& shape, std::int64_t count);

} // namespace tonegen
