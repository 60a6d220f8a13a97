#pragma once
// Periodic tones built as one whole repeat and copied. Where every sounding partial is periodic
// with a whole-number frequency f, partial p repeats every r = rate / gcd(rate, f) frames in the
// ideal, and the tone every lcm of those. The period rule truncates products of the stored
// (rounded) period, so its boundaries are ideal wherever the ideal product is not a whole number
// (the rounding error stays below 2^-30 while the ideal fraction is at least 1/32767), and may
// fall one frame early where it is. Those products are checked one by one: when each partial's
// are all ideal, or all one early from the second repeat on (then the partial repeats from the
// end of its first period), the tone is periodic from a known frame, and only its first repeat
// is synthesised.

#include <cstdint>
#include <memory>
#include <vector>

#include "Kernels.h"
#include "SampleFormat.h"
#include "ToneParameters.h"
#include "Voice.h"

namespace tonegen {

// A voice that renders the whole tone of the given sounding partials (none of them noise) over
// frames frames by copying its repeat, or null where the tone does not repeat soon enough for
// that to pay or the check fails. Throws as ShapePartial does.
std::unique_ptr<Voice> MakeWholeRepeat(const std::vector<Partial>& partials,
                                       const SampleFormat& format, std::int64_t frames,
                                       const Kernels& kernels);

} // namespace tonegen
