#pragma once
// What decides a tone's samples: the component's fields, the partial tones they make, and the
// envelope's shape.

#include <array>
#include <cstdint>

#include "ToneTypes.h"

namespace tonegen {

// The component's fields that decide the samples (the envelope aside), with their defaults.
struct ToneParameters {
    std::int16_t Frequency = 440;
    TTGWave Waveform = tgSine;
    std::array<std::int16_t, TGAMLevelCount> AMAmplitudes{};
    std::array<TTGWave, TGAMLevelCount> AMWaveforms{};
    std::array<float, TGAMLevelCount> AMFrequencies{0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    TTGBool AMUseMultiplier = tgTrue;

    bool operator==(const ToneParameters&) const = default;
};

// One partial tone: amplitude in percent of full scale, frequency in whole Hz, waveform (any
// value outside TTGWave sounds as noise). A partial with amplitude or frequency <= 0 is silent.
struct Partial {
    std::int32_t Amplitude = 0;
    std::int32_t Frequency = 0;
    TTGWave Wave = tgSine;

    bool Sounds() const { return Amplitude > 0 && Frequency > 0; }
};

// Partials in synthesis order: the main tone, then the eight AM levels.
inline constexpr int PartialCount = 1 + TGAMLevelCount;

// Attack, hold, decay and release are lengths in percent of the tone; sustain is a level in
// percent of full loudness. Each is 0..100.
struct EnvelopeParameters {
    std::int16_t Attack = 10;
    std::int16_t Hold = 5;
    std::int16_t Decay = 20;
    std::int16_t Sustain = 50;
    std::int16_t Release = 30;

    bool operator==(const EnvelopeParameters&) const = default;
};

inline bool IsNoise(TTGWave wave) {
    return wave != tgSine && wave != tgSquare && wave != tgTriangle && wave != tgSawtooth;
}

} // namespace tonegen
