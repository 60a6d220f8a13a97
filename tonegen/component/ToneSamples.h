#pragma once
// The one place where a build's sample data is written by the variant in use: the Reference
// variant's literal rules, or the fast synthesis with the envelope applied block by block.

#include <cstdint>

#include "SampleFormat.h"
#include "ToneParameters.h"
#include "Variant.h"

namespace tonegen {

// Writes the n bytes of sample data at data (the tail behind them must be silence), shaped by
// envelope where it is not null. Throws as synthesis does.
void WriteToneSamples(std::uint8_t* data, std::int32_t n, const SampleFormat& format,
                      const ToneParameters& tone, const EnvelopeParameters* envelope,
                      Variant variant);

} // namespace tonegen
