#pragma once
// The reproducible noise source of a build: a 32-bit linear congruential generator that every
// build restarts at 1 and all partials share in synthesis order, and its skip-ahead.

#include <cstdint>

namespace tonegen {

struct NoiseGenerator {
    static constexpr std::uint32_t Multiplier = 134775813u;
    static constexpr std::uint32_t Increment = 1u;

    std::uint32_t State = 1;

    // A value in 0..range-1 (range below 2^32): the upper half of the new state times range.
    std::uint32_t Draw(std::uint32_t range) {
        State = State * Multiplier + Increment;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(State) * range) >> 32);
    }
};

// The map g -> g * A + C that count draws apply to the state.
struct NoiseJump {
    std::uint32_t A = 1;
    std::uint32_t C = 0;

    std::uint32_t Apply(std::uint32_t state) const { return state * A + C; }
};

// The jump of count draws, composed by squaring: O(log count).
NoiseJump JumpOf(std::uint64_t count);

// Moves noise on by count draws without drawing them.
inline void SkipNoise(NoiseGenerator& noise, std::uint64_t count) {
    noise.State = JumpOf(count).Apply(noise.State);
}

} // namespace tonegen
