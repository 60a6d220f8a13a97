/*
 * Draws tone parameters from one 64-bit Mersenne Twister, mixing plain values with rare extremes
 * that reach the edges of the amplitude, frequency and enumeration rules. The drawing helpers all
 * advance that one generator, so a build depends on the seed and on the draws made before it:
 * adding, removing or reordering a draw changes what follows. The standard distributions may also
 * give other values under another standard library. Describe turns a build into one line of text.
 */
#pragma once
// Random build parameters for comparing the fast variants with the Reference variant, reproducible
// from a seed. The base seed comes from QMV_SEED when it is set, else from the system's entropy;
// tests print it so that a failure can be replayed.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "Reference.h"

namespace oracle {

inline std::uint64_t BaseSeed() {
    static const std::uint64_t seed = [] {
        // Base 0 accepts decimal, octal with a leading 0 and hexadecimal with 0x. Text that does
        // not start with a number gives seed 0, and an empty variable counts as unset.
        if (const char* text = std::getenv("QMV_SEED"); text != nullptr && *text != '\0') {
            return static_cast<std::uint64_t>(std::strtoull(text, nullptr, 0));
        }
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) | device();
    }();
    return seed;
}

class RandomBuilds {
  public:
    explicit RandomBuilds(std::uint64_t seed) : FRandom(seed) {}

    // Durations up to maxDuration ms; rarely a value outside every enumeration.
    tonegen::reference::Build Next(std::int16_t minDuration, std::int16_t maxDuration) {
        tonegen::reference::Build build;
        build.Resolution = Chance(0.03) ? static_cast<TTGResolution>(Int(2, 255))
                                        : static_cast<TTGResolution>(Int(0, 1));
        build.Quality = Chance(0.03) ? static_cast<TTGQuality>(Int(2, 255))
                                     : static_cast<TTGQuality>(Int(0, 1));
        build.Stereo = Chance(0.5) ? tgFalse : (Chance(0.8) ? tgTrue : Int(1, 1000));
        build.Duration = static_cast<std::int16_t>(Int(minDuration, maxDuration));
        tonegen::ToneParameters& tone = build.Tone;
        tone.Frequency = static_cast<std::int16_t>(LogInt(20, 20000));
        tone.Waveform = Wave();
        // Any non-zero value means factors, so -7 must act like tgTrue: three builds in four use
        // factors and one uses Hz. This is drawn before the levels because it decides which kind
        // of frequency they get.
        tone.AMUseMultiplier = Chance(0.5) ? tgTrue : (Chance(0.5) ? tgFalse : -7);
        const int levels = Int(0, 8);
        for (int i = 0; i < 8; ++i) {
            const auto at = static_cast<std::size_t>(i);
            tone.AMWaveforms[at] = Wave();
            tone.AMFrequencies[at] = Frequency(tone.AMUseMultiplier != tgFalse);
            tone.AMAmplitudes[at] = 0;
            if (i < levels) {
                // Half of these draws cap a level at 100 / levels, so that the sum can stay within
                // 100 and leave the main tone audible: 3 levels get at most 33 each. The others go
                // up to 100 and often force scaling. The division is reached only when levels is
                // at least 1.
                tone.AMAmplitudes[at] = static_cast<std::int16_t>(
                    Chance(0.05) ? Int(-300, 400) : Int(0, Chance(0.5) ? 100 / levels : 100));
            }
        }
        build.Envelope = Chance(0.5);
        build.Shape.Attack = Share();
        build.Shape.Hold = Share();
        build.Shape.Decay = Share();
        build.Shape.Sustain = Share();
        build.Shape.Release = Share();
        return build;
    }

    std::uint64_t Bits() { return FRandom(); }
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(FRandom); }
    // Uniform in the logarithm, so each octave is equally likely: from 20 to 20000, about half the
    // draws fall below 632. low must be above 0.
    int LogInt(int low, int high) {
        const double x =
            std::uniform_real_distribution<double>(std::log(low), std::log(high))(FRandom);
        return static_cast<int>(std::exp(x));
    }

  private:
    TTGWave Wave() {
        if (Chance(0.05)) {
            return static_cast<TTGWave>(Int(5, 255)); // synthesises as noise
        }
        return static_cast<TTGWave>(Int(0, 4));
    }
    float Frequency(bool factor) {
        if (factor) {
            return Chance(0.1) ? static_cast<float>(Int(0, 20))
                               : std::uniform_real_distribution<float>(0.0f, 8.0f)(FRandom);
        }
        if (Chance(0.1)) {
            // Reaches below zero and beyond 16 bits, where Hz wrap or turn negative.
            return static_cast<float>(Int(-40000, 100000));
        }
        return static_cast<float>(LogInt(1, 30000)) +
               std::uniform_real_distribution<float>(0.0f, 1.0f)(FRandom);
    }
    std::int16_t Share() {
        return static_cast<std::int16_t>(Chance(0.25) ? 0 : (Chance(0.1) ? 100 : Int(0, 100)));
    }

    std::mt19937_64 FRandom;
};

inline std::string Describe(const tonegen::reference::Build& b) {
    std::ostringstream out;
    out << "resolution " << int(b.Resolution) << ", quality " << int(b.Quality) << ", stereo "
        << b.Stereo << ", " << b.Duration << " ms, " << b.Tone.Frequency << " Hz wave "
        << int(b.Tone.Waveform) << ", multiplier " << b.Tone.AMUseMultiplier << ", levels";
    for (std::size_t i = 0; i < 8; ++i) {
        out << " [" << b.Tone.AMAmplitudes[i] << "% w" << int(b.Tone.AMWaveforms[i]) << " "
            << b.Tone.AMFrequencies[i] << "]";
    }
    if (b.Envelope) {
        out << ", envelope " << b.Shape.Attack << "/" << b.Shape.Hold << "/" << b.Shape.Decay << "/"
            << b.Shape.Sustain << "/" << b.Shape.Release;
    }
    return out.str();
}

} // namespace oracle
