#pragma once
// The envelope rules carried out literally, frame by frame and phase by phase: the reference for
// the library's envelope. Nothing here is shared with the library but its parameter types.

#include <cstdint>

#include "Envelope.h"

namespace oracle {

void LiteralApplyEnvelope(std::uint8_t* data, std::int32_t size,
                          const tonegen::SampleFormat& format,
                          const tonegen::EnvelopeParameters& envelope);

} // namespace oracle
