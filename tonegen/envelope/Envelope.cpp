#include "Envelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

#include "LaneVectors.h"

namespace tonegen {

namespace {

// Every phase but the hold maps a frame's value w to trunc((c * w) * m), with c = First + Step *
// k: c = k in the attack, L - k in the release, 1 in the sustain; the decay maps w to w minus
// that, with c = k. The product c * w is exact; the multiplication by m is rounded once to 64
// bits, then truncated.
//
// Doubles give that result without extended precision whenever q, the product rounded to 53
// bits, lies clearly between two whole numbers: both roundings then stay on the same side of
// them, as long as the values are small enough that q's error is far below Margin. Only frames
// whose q comes near a whole number take the extended multiplication. Where m has so few bits
// that every product is exact in a double, q is the result itself.
struct Ramp {
    std::int64_t First = 0;
    std::int64_t Step = 0;
    double M = 0;
    bool Exact = false;
};

constexpr double Margin = 0x1p-30;
constexpr double DoubleLimit = 0x1p20; // |c * w * m| up to which q's error stays below 2^-32

std::int64_t ScaleExtended(std::int64_t product, double m) {
    return static_cast<std::int64_t>(static_cast<long double>(product) * m);
}

int SignificantBits(double m) {
    int exponent;
    const double mantissa = std::frexp(std::fabs(m), &exponent); // in [0.5, 1)
    auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    return bits == 0 ? 0 : 53 - std::countr_zero(bits);
}

int BitLength(double x) {
    return x < 1 ? 0 : std::ilogb(x) + 1;
}

// Frames of Channels lanes; a frame is read by its first lane and written to all of them.
template <typename Lane, int Channels> struct FrameAccess {
    static constexpr std::int64_t Size = Channels * static_cast<std::int64_t>(sizeof(Lane));
    static std::int64_t Read(const std::uint8_t* frame) {
        Lane lane;
        std::memcpy(&lane, frame, sizeof lane);
        if constexpr (sizeof(Lane) == 2) {
            return static_cast<std::int16_t>(lane);
        } else {
            return static_cast<std::int64_t>(lane) - 128;
        }
    }
    static void Write(std::uint8_t* frame, std::int64_t w) {
        const auto lane = static_cast<Lane>(sizeof(Lane) == 2 ? w : w + 128);
        for (int c = 0; c < Channels; ++c) {
            std::memcpy(frame + c * static_cast<int>(sizeof lane), &lane, sizeof lane);
        }
    }
};

// Where the shaped lanes of a block of mono lanes go: on to frames of one or two channels, the
// first of them at Frames, or back into the lanes where Frames is null.
struct FrameOutput {
    std::uint8_t* Frames = nullptr;
    bool Stereo = false;

    // The frames of count lanes from lanes, first moving the output on to the frame after them.
    template <typename Lane> void Store(const std::uint8_t* lanes, std::int64_t count) {
        if (Frames != nullptr && count > 0) {
            kernels::StoreFrames(reinterpret_cast<const Lane*>(lanes), count, Frames, Stereo);
            Frames += count * static_cast<std::int64_t>(sizeof(Lane)) * (Stereo ? 2 : 1);
        }
    }
};

template <typename Lane, int Channels, bool Keep, bool Doubles>
[[gnu::always_inline]] inline void RampFrames(std::uint8_t* frame, std::int64_t from,
                                              std::int64_t count, const Ramp& ramp) {
    using Access = FrameAccess<Lane, Channels>;
    frame += from * Access::Size;
    for (std::int64_t k = from; k < count; ++k, frame += Access::Size) {
        const std::int64_t w = Access::Read(frame);
        const std::int64_t product = (ramp.First + ramp.Step * k) * w;
        std::int64_t scaled;
        if constexpr (Doubles) {
            const double q = static_cast<double>(product) * ramp.M;
            scaled = static_cast<std::int64_t>(q);
            const double fraction = std::fabs(q - static_cast<double>(scaled));
            if (!ramp.Exact && ((fraction <= Margin && q != 0) || fraction >= 1 - Margin)) {
                scaled = ScaleExtended(product, ramp.M);
            }
        } else {
            scaled = ScaleExtended(product, ramp.M);
        }
        Access::Write(frame, Keep ? w - scaled : scaled);
    }
}

template <typename Lane, int Channels, bool Keep>
void RampScalar(std::uint8_t* frame, std::int64_t count, const Ramp& ramp, bool doubles) {
    if (doubles) {
        RampFrames<Lane, Channels, Keep, true>(frame, 0, count, ramp);
    } else {
        RampFrames<Lane, Channels, Keep, false>(frame, 0, count, ramp);
    }
}

// Four frames' first lanes as 32-bit integers, and back to every lane of the four frames.
template <typename Lane, int Channels>
[[gnu::target("avx2")]] inline __m128i LoadFour(const std::uint8_t* frame) {
    if constexpr (sizeof(Lane) == 2 && Channels == 1) {
        return _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame)));
    } else if constexpr (sizeof(Lane) == 2) {
        const __m128i frames = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame));
        return _mm_srai_epi32(_mm_slli_epi32(frames, 16), 16);
    } else if constexpr (Channels == 1) {
        std::int32_t bytes;
        std::memcpy(&bytes, frame, sizeof bytes);
        return _mm_sub_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)), _mm_set1_epi32(128));
    } else {
        const __m128i frames =
            _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame)));
        return _mm_sub_epi32(_mm_and_si128(frames, _mm_set1_epi32(0xFF)), _mm_set1_epi32(128));
    }
}

template <typename Lane, int Channels>
[[gnu::target("avx2")]] inline void StoreFour(std::uint8_t* frame, __m128i w) {
    if constexpr (sizeof(Lane) == 2) {
        const __m128i wrapped = _mm_srai_epi32(_mm_slli_epi32(w, 16), 16);
        if constexpr (Channels == 1) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(frame), _mm_packs_epi32(wrapped, wrapped));
        } else {
            const __m128i frames =
                _mm_or_si128(_mm_and_si128(w, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(w, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(frame), frames);
        }
    } else {
        const __m128i bytes =
            _mm_and_si128(_mm_add_epi32(w, _mm_set1_epi32(128)), _mm_set1_epi32(0xFF));
        if constexpr (Channels == 1) {
            const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(bytes, bytes), bytes);
            const auto word = static_cast<std::int32_t>(_mm_cvtsi128_si32(packed));
            std::memcpy(frame, &word, sizeof word);
        } else {
            const __m128i frames = _mm_or_si128(bytes, _mm_slli_epi32(bytes, 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(frame), _mm_packus_epi32(frames, frames));
        }
    }
}

// A ramp's constants, four to a vector, held apart from the frames (which could alias a Ramp as
// far as the compiler knows).
struct WideRamp {
    __m256d M;
    __m256d Shift;
    __m256i FractionBits;
    __m256d Zero;
    bool Exact;
    std::int64_t First;
    std::int64_t Step;
    double Multiplier;
};

// The products of four frames whose c are c and whose values are w, rounded to doubles, and
// their truncations.
struct FourProducts {
    __m256d Q;
    __m128i Scaled;
};

[[gnu::target("avx2"), gnu::always_inline]] inline FourProducts
ProductsOfFour(__m128i w, __m256d c, const WideRamp& ramp) {
    const __m256d q = _mm256_mul_pd(_mm256_mul_pd(c, _mm256_cvtepi32_pd(w)), ramp.M);
    return {q, _mm256_cvttpd_epi32(q)};
}

// Lanes of four products that may lie too near a whole number for q to truncate as the exact
// product does, all ones, others 0. |q| is at most DoubleLimit = 2^20, so q + 1.5 * 2^22 lies in
// [2^22, 2^23), where a double's last bit is worth 2^-30: its 30 lowest bits are q's fraction,
// rounded. They are all 0 only where q lies within about 2^-31 of a whole number; anywhere else q
// is further from every whole number than from the exact product, and truncates as that does. A
// q of 0 shows as near too; FixFour tells it apart.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i MaybeClose(__m256d q,
                                                                      const WideRamp& ramp) {
    const __m256i fraction =
        _mm256_and_si256(_mm256_castpd_si256(_mm256_add_pd(q, ramp.Shift)), ramp.FractionBits);
    return _mm256_cmpeq_epi64(fraction, _mm256_setzero_si256());
}

// The truncations of four frames k .. k + 3, with those whose q comes near a whole number other
// than 0 taken from the extended multiplication. A q of 0 is the exact product 0.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i
FixFour(const FourProducts& products, __m128i w, std::int64_t k, const WideRamp& ramp) {
    const __m256i zero = _mm256_castpd_si256(_mm256_cmp_pd(products.Q, ramp.Zero, _CMP_EQ_OQ));
    const __m256i close = _mm256_andnot_si256(zero, MaybeClose(products.Q, ramp));
    if (_mm256_movemask_pd(_mm256_castsi256_pd(close)) == 0) {
        return products.Scaled;
    }
    alignas(16) std::int32_t lanes[4];
    alignas(16) std::int32_t values[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), products.Scaled);
    _mm_store_si128(reinterpret_cast<__m128i*>(values), w);
    for (int i = 0; i < 4; ++i) {
        lanes[i] = static_cast<std::int32_t>(
            ScaleExtended((ramp.First + ramp.Step * (k + i)) * values[i], ramp.Multiplier));
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

// Frames k .. k + 3 at at, whose c are c: the double products of the baseline, four to a vector.
template <typename Lane, int Channels, bool Keep>
[[gnu::target("avx2"), gnu::always_inline]] inline void
RampFour(std::uint8_t* at, __m256d c, std::int64_t k, const WideRamp& ramp) {
    const __m128i w = LoadFour<Lane, Channels>(at);
    const FourProducts products = ProductsOfFour(w, c, ramp);
    const __m128i scaled = ramp.Exact ? products.Scaled : FixFour(products, w, k, ramp);
    StoreFour<Lane, Channels>(at, Keep ? _mm_sub_epi32(w, scaled) : scaled);
}

// Frames k .. k + 7 at at, whose c are low and high, with one test of the eight products for
// nearness. 16-bit mono lanes, the lanes synthesis shapes, are loaded and packed as eight, and
// go on to Out channels of frames at out where Out is not 0; a ramp whose c * m stays within 0 and
// 1 keeps every result within the lane's range, so the pack's saturation never acts. (Sixteen
// frames a test measured no faster: the conversions and multiplications, not the tests, take
// the time.)
template <typename Lane, int Channels, bool Keep, int Out>
[[gnu::target("avx2"), gnu::always_inline]] inline void
RampEight(std::uint8_t* at, __m256d low, __m256d high, std::int64_t k, const WideRamp& ramp,
          std::uint8_t* out) {
    using Access = FrameAccess<Lane, Channels>;
    constexpr bool packed = sizeof(Lane) == 2 && Channels == 1;
    static_assert(Out == 0 || packed, "only 16-bit mono lanes go on to frames");
    __m128i lanes;
    __m128i w0;
    __m128i w1;
    if constexpr (packed) {
        lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        w0 = _mm_cvtepi16_epi32(lanes);
        w1 = _mm_cvtepi16_epi32(_mm_unpackhi_epi64(lanes, lanes));
    } else {
        w0 = LoadFour<Lane, Channels>(at);
        w1 = LoadFour<Lane, Channels>(at + 4 * Access::Size);
    }
    FourProducts p0 = ProductsOfFour(w0, low, ramp);
    FourProducts p1 = ProductsOfFour(w1, high, ramp);
    if (!ramp.Exact) {
        const __m256i maybe = _mm256_or_si256(MaybeClose(p0.Q, ramp), MaybeClose(p1.Q, ramp));
        if (!_mm256_testz_si256(maybe, maybe)) {
            p0.Scaled = FixFour(p0, w0, k, ramp);
            p1.Scaled = FixFour(p1, w1, k + 4, ramp);
        }
    }
    if constexpr (packed) {
        const __m128i scaled = _mm_packs_epi32(p0.Scaled, p1.Scaled);
        const __m128i result = Keep ? _mm_sub_epi16(lanes, scaled) : scaled;
        if constexpr (Out == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), result);
        } else if constexpr (Out == 1) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(result, result));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                             _mm_unpackhi_epi16(result, result));
        }
    } else {
        StoreFour<Lane, Channels>(at, Keep ? _mm_sub_epi32(w0, p0.Scaled) : p0.Scaled);
        StoreFour<Lane, Channels>(at + 4 * Access::Size,
                                  Keep ? _mm_sub_epi32(w1, p1.Scaled) : p1.Scaled);
    }
}

// Eight frames at a time, as two fours whose c advance apart, so that neither waits for the
// other's addition. With Out channels (not 0) the frames go on to output; the last few, shaped
// in place, follow them.
template <typename Lane, int Channels, bool Keep, int Out>
[[gnu::target("avx2")]] void RampWide(std::uint8_t* frame, std::int64_t count, const Ramp& ramp,
                                      FrameOutput& output) {
    using Access = FrameAccess<Lane, Channels>;
    WideRamp wide;
    wide.M = _mm256_set1_pd(ramp.M);
    wide.Shift = _mm256_set1_pd(0x1.8p22);
    wide.FractionBits = _mm256_set1_epi64x((std::int64_t{1} << 30) - 1);
    wide.Zero = _mm256_setzero_pd();
    wide.Exact = ramp.Exact;
    wide.First = ramp.First;
    wide.Step = ramp.Step;
    wide.Multiplier = ramp.M;
    const auto first = static_cast<double>(ramp.First);
    const auto step = static_cast<double>(ramp.Step);
    __m256d low = _mm256_setr_pd(first, first + step, first + 2 * step, first + 3 * step);
    __m256d high = _mm256_add_pd(low, _mm256_set1_pd(4 * step));
    const __m256d eightSteps = _mm256_set1_pd(8 * step);
    std::int64_t k = 0;
    for (; k + 8 <= count; k += 8) {
        std::uint8_t* out = nullptr;
        if constexpr (Out != 0) {
            out = output.Frames + k * Access::Size * Out;
        }
        RampEight<Lane, Channels, Keep, Out>(frame + k * Access::Size, low, high, k, wide, out);
        low = _mm256_add_pd(low, eightSteps);
        high = _mm256_add_pd(high, eightSteps);
    }
    const std::int64_t rest = k;
    if constexpr (Out != 0) {
        output.Frames += rest * Access::Size * Out;
    }
    if (k + 4 <= count) {
        RampFour<Lane, Channels, Keep>(frame + k * Access::Size, low, k, wide);
        k += 4;
    }
    RampFrames<Lane, Channels, Keep, true>(frame, k, count, ramp);
    if constexpr (Out != 0) {
        output.Store<Lane>(frame + rest * Access::Size, count - rest);
    }
}

// The frames of a phase within a window of frames.
struct PhaseWindow {
    std::int64_t Begin = 0;
    std::int64_t End = 0; // Begin where the phase has no frame in the window
};

// Applies phase to those of its frames that lie in frames from .. to - 1, where frames points
// at frame from, and returns them. The paths chosen for the products depend on the whole phase,
// so a phase gives the same bytes whichever windows it is applied through. Mono lanes may go on
// to output, which is then at frame begin, and moves on past the phase's frames.
template <typename Lane, int Channels>
PhaseWindow ApplyPhase(std::uint8_t* frames, std::int64_t from, std::int64_t to,
                       const EnvelopePhase& phase, std::int64_t last, bool avx2,
                       FrameOutput& output) {
    using Access = FrameAccess<Lane, Channels>;
    if (!phase.Runs || phase.First > last) {
        return {};
    }
    const std::int64_t count = std::min(phase.Length, last - phase.First) + 1;
    const std::int64_t begin = std::max(phase.First, from);
    const std::int64_t end = std::min(phase.First + count, to);
    if (begin >= end) {
        return {};
    }
    std::uint8_t* frame = frames + (begin - from) * Access::Size;
    const std::int64_t n = end - begin;
    if (phase.Curve == EnvelopeCurve::Hold) {
        if constexpr (Channels > 1) {
            for (std::int64_t k = 0; k < n; ++k, frame += Access::Size) {
                Access::Write(frame, Access::Read(frame));
            }
        }
        output.Store<Lane>(frame, n);
        return {begin, end};
    }
    Ramp ramp;
    ramp.M = phase.Multiplier;
    switch (phase.Curve) {
    case EnvelopeCurve::Attack:
    case EnvelopeCurve::Decay:
        ramp.Step = 1;
        break;
    case EnvelopeCurve::Release:
        ramp.First = phase.Length;
        ramp.Step = -1;
        break;
    default:
        ramp.First = 1;
        break;
    }
    const double largestC = static_cast<double>(
        std::max(std::abs(ramp.First), std::abs(ramp.First + ramp.Step * (count - 1))));
    const double largestW = sizeof(Lane) == 2 ? 32768 : 128;
    ramp.Exact = SignificantBits(ramp.M) + BitLength(largestC * largestW) <= 53;
    const bool doubles = largestC * largestW * std::fabs(ramp.M) <= DoubleLimit;
    const bool keep = phase.Curve == EnvelopeCurve::Decay;
    // A sustain of 0 to 100 % keeps c * m within 0 and 1, give or take m's rounding, and so every
    // result within the lane's range, which the vectors' packs rely on (a gain of -1 takes the
    // lowest sample one past the highest, which wraps).
    const bool withinLanes = ramp.M >= 0 && largestC * ramp.M <= 1 + 0x1p-30;
    // The window's first frame is frame begin - First of the phase.
    ramp.First += ramp.Step * (begin - phase.First);
    if (doubles && avx2 && withinLanes) {
        // Writing the frames while the products are worked out overlaps the two; a pass of its
        // own over the block took a quarter of a shaped build.
        if constexpr (sizeof(Lane) == 2 && Channels == 1) {
            if (output.Frames != nullptr) {
                if (output.Stereo) {
                    keep ? RampWide<Lane, Channels, true, 2>(frame, n, ramp, output)
                         : RampWide<Lane, Channels, false, 2>(frame, n, ramp, output);
                } else {
                    keep ? RampWide<Lane, Channels, true, 1>(frame, n, ramp, output)
                         : RampWide<Lane, Channels, false, 1>(frame, n, ramp, output);
                }
                return {begin, end};
            }
        }
        keep ? RampWide<Lane, Channels, true, 0>(frame, n, ramp, output)
             : RampWide<Lane, Channels, false, 0>(frame, n, ramp, output);
    } else {
        keep ? RampScalar<Lane, Channels, true>(frame, n, ramp, doubles)
             : RampScalar<Lane, Channels, false>(frame, n, ramp, doubles);
    }
    output.Store<Lane>(frame, n);
    return {begin, end};
}

// Applies the phases to frames from .. to - 1 (none past last), where frames points at frame
// from. Mono lanes may go on to output (at frame from), all of them to frame end: those of no
// phase unchanged.
template <typename Lane, int Channels>
void ApplyPhases(std::uint8_t* frames, std::int64_t from, std::int64_t to,
                 const std::array<EnvelopePhase, 5>& phases, std::int64_t last, bool avx2,
                 FrameOutput output = {}, std::int64_t end = 0) {
    using Access = FrameAccess<Lane, Channels>;
    std::int64_t written = from;
    for (const EnvelopePhase& phase : phases) {
        if (output.Frames != nullptr) {
            // Phases run one after another, so the frames before this one's are done.
            const std::int64_t begin = std::clamp(phase.First, written, to);
            if (phase.Runs && begin > written) {
                output.Store<Lane>(frames + (written - from) * Access::Size, begin - written);
                written = begin;
            }
        }
        const PhaseWindow window =
            ApplyPhase<Lane, Channels>(frames, from, to, phase, last, avx2, output);
        if (window.End > window.Begin) {
            written = window.End;
        }
    }
    output.Store<Lane>(frames + (written - from) * Access::Size, end - written);
}

} // namespace

std::array<EnvelopePhase, 5> PlanEnvelope(const EnvelopeParameters& envelope, std::int32_t size,
                                          int frameSize) {
    std::int64_t a = envelope.Attack;
    std::int64_t h = envelope.Hold;
    std::int64_t d = envelope.Decay;
    std::int64_t r = envelope.Release;
    const std::int64_t sum = a + h + d + r;
    if (sum > 100) {
        a = a * 100 / sum;
        h = h * 100 / sum;
        d = d * 100 / sum;
        r = 100 - a - h - d;
    }
    const std::int64_t x = 100 - a - h - d - r;
    const std::int64_t frames = size / frameSize;
    const double s = static_cast<long double>(envelope.Sustain) / 100;
    const auto share = [&](std::int64_t percent) { return percent * size / (100 * frameSize); };

    std::array<EnvelopePhase, 5> phases;
    std::int64_t b = 0;
    const auto place = [&](EnvelopePhase& phase, EnvelopeCurve curve, std::int64_t length,
                           bool runs) {
        phase.Curve = curve;
        phase.First = b;
        phase.Length = length;
        phase.Runs = runs;
        if (runs) {
            b += length + 1;
        }
    };
    std::int64_t length = share(a);
    place(phases[0], EnvelopeCurve::Attack, length, length > 0);
    if (length > 0) {
        phases[0].Multiplier = 1.0L / static_cast<long double>(length);
    }
    length = share(h);
    place(phases[1], EnvelopeCurve::Hold, length, length > 0);
    length = share(d);
    place(phases[2], EnvelopeCurve::Decay, length, length > 0);
    if (length > 0) {
        phases[2].Multiplier = static_cast<long double>(100 - envelope.Sustain) /
                               static_cast<long double>(length) / 100;
    }
    length = r > 0 ? share(x) : frames - b;
    place(phases[3], EnvelopeCurve::Sustain, length, x > 0);
    phases[3].Multiplier = s;
    length = frames - b;
    place(phases[4], EnvelopeCurve::Release, length, r > 0 && length > 0);
    if (phases[4].Runs) {
        phases[4].Multiplier = static_cast<long double>(s) / static_cast<long double>(length);
    }
    return phases;
}

void ApplyEnvelope(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                   const EnvelopeParameters& envelope, Variant variant) {
    const bool avx2 = variant == Variant::Avx2;
    const int frameSize = format.FrameSize();
    const std::int64_t last = size / frameSize; // the frame just past the whole frames
    const auto phases = PlanEnvelope(envelope, size, frameSize);
    const std::int64_t to = last + 1;
    if (format.Bits16) {
        format.Stereo ? ApplyPhases<std::uint16_t, 2>(data, 0, to, phases, last, avx2)
                      : ApplyPhases<std::uint16_t, 1>(data, 0, to, phases, last, avx2);
    } else {
        format.Stereo ? ApplyPhases<std::uint8_t, 2>(data, 0, to, phases, last, avx2)
                      : ApplyPhases<std::uint8_t, 1>(data, 0, to, phases, last, avx2);
    }
}

BlockShaper EnvelopeShaper(const EnvelopeParameters& envelope, std::int32_t size,
                           const SampleFormat& format, Variant variant) {
    const bool avx2 = variant == Variant::Avx2;
    const std::int64_t last = size / format.FrameSize();
    const auto phases = PlanEnvelope(envelope, size, format.FrameSize());
    const bool bits16 = format.Bits16;
    return [phases, last, bits16, avx2](std::uint8_t* lanes, std::int64_t from, std::int64_t to,
                                        std::uint8_t* frames, bool stereo) {
        const std::int64_t shaped = std::min(to, last + 1);
        const FrameOutput output{frames, stereo};
        bits16 ? ApplyPhases<std::uint16_t, 1>(lanes, from, shaped, phases, last, avx2, output, to)
               : ApplyPhases<std::uint8_t, 1>(lanes, from, shaped, phases, last, avx2, output, to);
    };
}

} // namespace tonegen
