#pragma once

#include <cstdint>
#include <functional>

namespace tonegen {

// Changes frames from .. to - 1 of a tone in place, given as one lane per frame (each channel of
// a synthesised frame is the same): 16-bit words or bytes, as the format says, lanes[0] being
// frame from. Synthesis hands each block of finished frames to it while they are in the cache.
using BlockShaper = std::function<void(std::uint8_t* lanes, std::int64_t from, std::int64_t to)>;

} // namespace tonegen
