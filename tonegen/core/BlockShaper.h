#pragma once

#include <cstdint>
#include <functional>

namespace tonegen {

// Shapes frames from .. to - 1 of a tone, given as one lane per frame (each channel of a
// synthesised frame is the same): 16-bit words or bytes, as the format says, lanes[0] being frame
// from; and writes them to frames, frame from first, every channel of a frame the same (two
// where stereo). The lanes may be changed. Synthesis hands each block of finished lanes to it
// while they are in the cache, and the shaper writes the block's frames as it goes.
using BlockShaper = std::function<void(std::uint8_t* lanes, std::int64_t from, std::int64_t to,
                                       std::uint8_t* frames, bool stereo)>;

} // namespace tonegen
