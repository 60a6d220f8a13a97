/*
 * Builds a tone by adding its main wave and then its eight levels into the sample data, each in a
 * full pass over the frames. The level percentages decide what is left for the main wave, and one
 * noise state runs through all the passes, so their order decides the bytes. Values are computed
 * in long double but stored as double at fixed points; moving such a rounding can change a sample.
 */
#include "Reference.h"

#include <cmath>
#include <cstring>

#include "Exceptions.h"
#include "ToneLimits.h"

namespace tonegen::reference {

namespace {

constexpr long double TwoPi = 6.283185307179586476925286766559L;

std::int64_t Trunc(long double x) {
    // NaN, infinities and values outside the signed 64-bit range throw here, because converting
    // them would be undefined.
    if (!std::isfinite(x) || !(x > -9223372036854775809.0L) || !(x < 9223372036854775808.0L)) {
        throw platform::EInvalidOp("Invalid floating point operation");
    }
    return static_cast<std::int64_t>(x);
}

std::uint32_t Draw(std::uint32_t& g, std::uint32_t m) {
    // Advances the state first, then scales it to 0 .. m - 1 by taking the high half of the
    // product. From g = 1 and m = 65535 the first draw is 2056.
    g = g * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(g) * m) >> 32);
}

void AddToFrame(std::uint8_t* data, std::int32_t o, double v, const SampleFormat& format) {
    if (format.Bits16) {
        std::int16_t sample;
        std::memcpy(&sample, data + o, 2);
        // Unsigned arithmetic makes a sum of partials wrap around at 16 bits instead of
        // saturating.
        const auto result = static_cast<std::int16_t>(static_cast<std::uint16_t>(
            static_cast<std::uint16_t>(sample) + static_cast<std::uint64_t>(Trunc(v))));
        std::memcpy(data + o, &result, 2);
        if (format.Stereo) {
            std::memcpy(data + o + 2, &result, 2);
        }
    } else {
        // Truncating after adding 128 rounds negative fractions down: v = -63.5 gives 64.5, then
        // 64, where Trunc(v) alone would give -63 and a byte of 65.
        const double x = 128 + static_cast<long double>(v);
        const std::int64_t byte = data[o];
        data[o] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(byte - 128 + Trunc(x)));
        if (format.Stereo) {
            data[o + 1] = data[o];
        }
    }
}

} // namespace

void AddPartial(std::uint8_t* data, std::int32_t size, const SampleFormat& format, std::int32_t a,
                std::int32_t f, TTGWave wave, std::uint32_t& g) {
    // A silent partial draws no noise, so a later noise partial starts from the same state as
    // without it.
    if (a <= 0 || f <= 0) {
        return;
    }
    const long double rate = format.Rate;
    const double span = format.Bits16 ? static_cast<long double>(a * 65534LL) / 100
                                      : static_cast<long double>(a * 254LL) / 100;
    const double low = format.Bits16 ? static_cast<long double>(a * -32767LL) / 100
                                     : static_cast<long double>(a * -127LL) / 100;
    const double T = rate / f;
    std::int64_t Lp = Trunc(T); // NOLINT(readability-identifier-naming): the rule's L'
    const std::int64_t half = Trunc(static_cast<long double>(T) + 0.5L) / 2;
    double omega = 0;
    double high = 0;
    double acc = 0;
    double step = 0;
    switch (wave) {
    case tgSine:
        omega = TwoPi / static_cast<long double>(Trunc(T));
        break;
    case tgSquare:
        high = static_cast<long double>(span) / 2;
        break;
    case tgTriangle:
        acc = low;
        // Half is 0 once the period is under 1.5 frames; the throw comes before this partial has
        // added anything.
        if (half == 0) {
            throw platform::EZeroDivide("Floating point division by zero");
        }
        step = static_cast<long double>(span) / static_cast<long double>(half);
        break;
    case tgSawtooth:
        acc = low;
        step = static_cast<long double>(span) / static_cast<long double>(Trunc(T));
        break;
    default:
        break;
    }

    std::int32_t o = 0;
    std::int64_t j = 0;
    std::int64_t n = 1;
    while (o < size) {
        double v;
        switch (wave) {
        case tgSine:
            v = static_cast<long double>(Trunc(sinl(static_cast<long double>(j) * omega) / 2 *
                                               static_cast<long double>(span)));
            break;
        case tgSquare:
            v = j < half ? low : high;
            break;
        case tgTriangle:
            v = static_cast<long double>(Trunc(acc));
            if (j < half) {
                acc = static_cast<long double>(acc) + step;
            } else {
                acc = static_cast<long double>(acc) - step;
                // The falling side can be longer than the rising one, so it is held at the low
                // level until the period restarts.
                if (!(acc >= low)) {
                    acc = low;
                }
            }
            break;
        case tgSawtooth:
            v = static_cast<long double>(Trunc(acc));
            acc = static_cast<long double>(acc) + step;
            break;
        default:
            // One draw for each frame; at amplitude 100 in 16 bits this spans -32767 to 32767.
            v = static_cast<long double>(Draw(
                    g, static_cast<std::uint32_t>(Trunc(static_cast<long double>(span) + 1)))) +
                static_cast<long double>(low);
            break;
        }
        AddToFrame(data, o, v, format);
        o += format.FrameSize();
        j = j + 1;
        if (j == Lp) {
            j = 0;
            if (wave != tgSine) {
                acc = low;
            }
            n = n + 1;
            // Period lengths are differences of truncated multiples of T, so rounding never
            // accumulates. With T = 44.1 the first nine periods have 44 frames and the tenth has
            // 441 - 396 = 45.
            Lp = Trunc(static_cast<long double>(n) * T -
                       static_cast<long double>(Trunc(static_cast<long double>(n - 1) * T)));
        }
    }
}

void SynthesizeTone(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                    const ToneParameters& tone) {
    std::uint32_t g = 1;
    std::int32_t sigma = 0;
    for (int i = 0; i < 8; ++i) {
        sigma += tone.AMAmplitudes[static_cast<std::size_t>(i)];
    }
    // The main wave gets what the levels leave of 100 and is skipped when they reach it.
    AddPartial(data, size, format, 100 - sigma, tone.Frequency, tone.Waveform, g);
    for (std::size_t i = 0; i < 8; ++i) {
        std::int32_t a = tone.AMAmplitudes[i];
        if (sigma > 100) {
            // Rounds down, so eight levels of 50 become 12 each, 96 in all.
            a = a * 100 / sigma;
        }
        std::int64_t f;
        if (tone.AMUseMultiplier != tgFalse) {
            // Runs before AddPartial looks at the amplitude, so an infinite or NaN frequency
            // throws even for a silent level.
            f = Trunc(static_cast<long double>(tone.Frequency) *
                      static_cast<long double>(tone.AMFrequencies[i]));
            if (f < MinFrequency) {
                f = MinFrequency;
            } else if (f > MaxFrequency) {
                f = MaxFrequency;
            }
        } else {
            // Absolute frequencies are not clamped but wrap to signed 16 bits: 40000 becomes
            // -25536, which AddPartial skips.
            f = static_cast<std::int16_t>(
                static_cast<std::uint16_t>(Trunc(static_cast<long double>(tone.AMFrequencies[i]))));
        }
        AddPartial(data, size, format, a, static_cast<std::int32_t>(f), tone.AMWaveforms[i], g);
    }
}

} // namespace tonegen::reference
