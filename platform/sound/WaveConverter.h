#pragma once
// Turns the samples of a parsed WAV image into the sound output's device format: signed 16-bit,
// two interleaved channels (left first), kDeviceRate frames per second.

#include "SoundOutput.h"
#include "WaveParser.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// At the device rate the conversion is exact: a 16-bit sample is kept as it is, an 8-bit sample b
// becomes (b − 128) × 256, and a mono sample goes to both channels. Other rates go through SDL's
// resampler, which needs no audio device. Returns nullopt when memory or the resampler fails.
std::optional<std::vector<std::int16_t>> ConvertWaveToDevice(const WaveView& wave);

} // namespace platform
