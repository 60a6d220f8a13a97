#pragma once
// Every limit a tone's settings keep: the ranges the component's setters clamp to, the ranges of
// the partials synthesis derives, and the bounds of the stored AM level table. Whoever clamps or
// checks a value takes the bound from here, so that the component, the song and the synthesis
// agree on it.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ToneTypes.h"

namespace tonegen {

// A main frequency in Hz, and an AM level's frequency made from a factor of it.
inline constexpr std::int16_t MinFrequency = 20;
inline constexpr std::int16_t MaxFrequency = 20000;

// A tone's length in ms.
inline constexpr std::int16_t MinDuration = 10;
inline constexpr std::int16_t MaxDuration = 32767;

// Every percentage: the envelope's five values, the volumes and the AM amplitudes.
inline constexpr std::int16_t MinPercentage = 0;
inline constexpr std::int16_t MaxPercentage = 100;

// The stored AM level table: a first word, the index of the last level, then three 32-bit words
// a level (amplitude, waveform, the frequency's single-precision bits).
inline constexpr std::int32_t AMLastIndex = TGAMLevelCount - 1;
inline constexpr std::size_t AMWordSize = 4;
inline constexpr std::size_t AMLevelWords = 3;
inline constexpr std::size_t AMArrayDataSize =
    AMWordSize + AMLevelWords * AMWordSize * TGAMLevelCount;

// The size below which an AM level's frequency has a whole-number form in synthesis: 2^31.
inline constexpr float AMFrequencyBound = 2147483648.0f;

// value within low .. high, else the nearer bound.
template <typename T> constexpr T Limit(T low, T high, T value) {
    return value < low ? low : (value > high ? high : value);
}

// A percentage as the setters keep it: 0..100, the nearer bound outside.
constexpr std::int16_t LimitPercentage(std::int32_t value) {
    return static_cast<std::int16_t>(Limit<std::int32_t>(MinPercentage, MaxPercentage, value));
}

// A frequency in Hz as the component holds it.
constexpr std::int16_t LimitFrequency(std::int32_t value) {
    return static_cast<std::int16_t>(Limit<std::int32_t>(MinFrequency, MaxFrequency, value));
}

// A length in ms as the component holds it.
constexpr std::int16_t LimitDuration(std::int32_t value) {
    return static_cast<std::int16_t>(Limit<std::int32_t>(MinDuration, MaxDuration, value));
}

// Whether synthesis can take an AM level frequency: finite and below AMFrequencyBound in size.
inline bool IsUsableAMFrequency(float frequency) {
    return std::isfinite(frequency) && std::fabs(frequency) < AMFrequencyBound;
}

} // namespace tonegen
