#pragma once
// The fast synthesis of a tone's sample data: silence plus every partial, in synthesis order and
// with one noise source. A pure function of its arguments, giving the bytes that
// reference::SynthesizeTone defines.

#include <cstdint>

#include "BlockShaper.h"
#include "SampleFormat.h"
#include "ToneParameters.h"
#include "Variant.h"

namespace tonegen {

// Writes the sample data of tone into data (size bytes) with a fast variant (Scalar or Avx2;
// Reference is taken as Scalar). The data need not start as silence. A last frame that
// straddles the end is written whole, so the buffer must hold a frame more than size (the
// image's tail does). When a partial throws (platform::EZeroDivide, platform::EInvalidOp), the
// data holds the partials before it and the exception goes on. A shaper, when given, shapes
// every block of finished frames while they are still in the cache, and is left out when a
// partial throws.
void SynthesizeTone(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                    const ToneParameters& tone, const BlockShaper& shape, Variant variant);

} // namespace tonegen
