/*
 * Builds one partial per call, summing the amplitudes of all levels first because both the main
 * tone's share and a level's scaling depend on that total.
 */
#include "Partials.h"

#include <cstddef>

#include "Arithmetic.h"
#include "ToneLimits.h"

namespace tonegen {

namespace {

std::int32_t LevelFrequency(const ToneParameters& tone, int level) {
    const long double factor = tone.AMFrequencies[static_cast<std::size_t>(level)];
    if (tone.AMUseMultiplier != tgFalse) {
        const std::int64_t f = TruncToInt64(static_cast<long double>(tone.Frequency) * factor);
        // Clamped while still 64 bits wide, so a large product cannot wrap in the narrowing cast.
        return static_cast<std::int32_t>(Limit<std::int64_t>(MinFrequency, MaxFrequency, f));
    }
    // Keeps the low 16 bits without clamping: 40000 becomes -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(TruncToInt64(factor)));
}

} // namespace

Partial MakePartial(const ToneParameters& tone, int index) {
    std::int32_t total = 0;
    for (const std::int16_t amplitude : tone.AMAmplitudes) {
        total += amplitude;
    }
    Partial partial;
    if (index == 0) {
        partial.Amplitude = 100 - total;
        partial.Frequency = tone.Frequency;
        partial.Wave = tone.Waveform;
        return partial;
    }
    const int level = index - 1;
    partial.Amplitude = tone.AMAmplitudes[static_cast<std::size_t>(level)];
    if (total > 100) {
        // Multiplies before the truncating division: levels of 80 and 70 total 150 and become 53
        // and 46.
        partial.Amplitude = partial.Amplitude * 100 / total;
    }
    partial.Frequency = LevelFrequency(tone, level);
    partial.Wave = tone.AMWaveforms[static_cast<std::size_t>(level)];
    return partial;
}

} // namespace tonegen
