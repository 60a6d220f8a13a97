/*
 * Shapes a block of 8- or 16-bit samples in place with an attack, hold, decay, sustain and
 * release. ApplyEnvelope has PlanEnvelope turn percentages into five runs of frames, picks the
 * template for the sample format, and ApplyPhases then works through the runs in order. ApplyPhase
 * describes each run except the hold as a Ramp and hands it to an AVX2 loop or a scalar one. Both
 * loops multiply in doubles and repeat doubtful products in extended precision, so the choice of
 * loop must not change a sample.
 */
#include "Envelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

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
    // The factor c at frame k of the phase is First + Step * k, with k counted from the start of
    // the phase, not of the data.
    std::int64_t First = 0;
    std::int64_t Step = 0;
    double M = 0;
    // Turns off the test for nearness to a whole number. With M = 0.5, half of the products are
    // whole, and each would take the slow path for no gain.
    bool Exact = false;
};

// At 2^20 neighbouring doubles are 2^-32 apart, so this margin is four times that spacing and far
// wider than the rounding error of q.
constexpr double Margin = 0x1p-30;
constexpr double DoubleLimit = 0x1p20; // |c * w * m| up to which q's error stays below 2^-32

// The integer product goes in whole and is multiplied once. Multiplying c by m first would round
// twice and could land on the other side of a whole number.
std::int64_t ScaleExtended(std::int64_t product, double m) {
    return static_cast<std::int64_t>(static_cast<long double>(product) * m);
}

// Counts the bits of m from its highest to its lowest set bit. For 0.75 the scaled mantissa is 3 *
// 2^51, with 51 trailing zeros, so the result is 2. Zero gives 0.
int SignificantBits(double m) {
    int exponent;
    const double mantissa = std::frexp(std::fabs(m), &exponent); // in [0.5, 1)
    auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    return bits == 0 ? 0 : 53 - std::countr_zero(bits);
}

// Bits needed for the whole part of x: 1 gives 1 and 32768 gives 16. Values below 1 return early,
// which also keeps zero away from ilogb.
int BitLength(double x) {
    return x < 1 ? 0 : std::ilogb(x) + 1;
}

// Frames of Channels lanes; a frame is read by its first lane and written to all of them.
template <typename Lane, int Channels> struct FrameAccess {
    static constexpr std::int64_t Size = Channels * static_cast<std::int64_t>(sizeof(Lane));
    static std::int64_t Read(const std::uint8_t* frame) {
        Lane lane;
        // memcpy lets the frame sit at any address and avoids reading bytes through a pointer of
        // another type.
        std::memcpy(&lane, frame, sizeof lane);
        if constexpr (sizeof(Lane) == 2) {
            // The unsigned lane is reinterpreted as signed, so 0xFFFF reads as -1.
            return static_cast<std::int16_t>(lane);
        } else {
            // 8-bit samples are unsigned around 128: 128 is silence and reads as 0, and 0 reads as
            // -128.
            return static_cast<std::int64_t>(lane) - 128;
        }
    }
    static void Write(std::uint8_t* frame, std::int64_t w) {
        // Undoes the shift of Read. The cast keeps the low bits, so a value outside the range
        // wraps instead of saturating, which StoreFour has to copy.
        const auto lane = static_cast<Lane>(sizeof(Lane) == 2 ? w : w + 128);
        for (int c = 0; c < Channels; ++c) {
            std::memcpy(frame + c * static_cast<int>(sizeof lane), &lane, sizeof lane);
        }
    }
};

// Keep selects the decay, which subtracts the scaled value from the sample. count is the length of
// the whole phase, not what is left after from, so RampWide can pass its k and have c continue
// without a jump.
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
            // Truncation goes toward zero, so a q just above 3 gives a fraction near 0 and one
            // just below 3 a fraction near 1. Both are doubtful and both ends are tested.
            const double fraction = std::fabs(q - static_cast<double>(scaled));
            // A q of zero is left out because it comes from a zero factor and needs no second
            // look; silent frames thus stay on the fast path.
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
void RampBaseline(std::uint8_t* frame, std::int64_t count, const Ramp& ramp, bool doubles) {
    // Turns the flag into a template argument, so the loop itself does not test it for every
    // frame.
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
        // Shifting up by 16 drops the second lane, and the arithmetic shift back extends the sign
        // of the first: 0x1234FFFF becomes -1.
        return _mm_srai_epi32(_mm_slli_epi32(frames, 16), 16);
    } else if constexpr (Channels == 1) {
        std::int32_t bytes;
        // Exactly four bytes are read, so the load does not reach past the four frames.
        std::memcpy(&bytes, frame, sizeof bytes);
        return _mm_sub_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)), _mm_set1_epi32(128));
    } else {
        const __m128i frames =
            _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame)));
        // The first lane is the low byte of each pair; the mask removes the second before the 128
        // is taken off.
        return _mm_sub_epi32(_mm_and_si128(frames, _mm_set1_epi32(0xFF)), _mm_set1_epi32(128));
    }
}

template <typename Lane, int Channels>
[[gnu::target("avx2")]] inline void StoreFour(std::uint8_t* frame, __m128i w) {
    if constexpr (sizeof(Lane) == 2) {
        // The pack below saturates, where the scalar Write wraps. Reducing to 16 bits first makes
        // them agree: 32768 becomes -32768, stored as 0x8000, and not 32767.
        const __m128i wrapped = _mm_srai_epi32(_mm_slli_epi32(w, 16), 16);
        if constexpr (Channels == 1) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(frame), _mm_packs_epi32(wrapped, wrapped));
        } else {
            const __m128i frames =
                _mm_or_si128(_mm_and_si128(w, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(w, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(frame), frames);
        }
    } else {
        // Masking to 8 bits keeps the unsigned packs from saturating, again to match the wrapping
        // cast in Write.
        const __m128i bytes =
            _mm_and_si128(_mm_add_epi32(w, _mm_set1_epi32(128)), _mm_set1_epi32(0xFF));
        if constexpr (Channels == 1) {
            const __m128i packed = _mm_packus_epi16(_mm_packus_epi32(bytes, bytes), bytes);
            const auto word = static_cast<std::int32_t>(_mm_cvtsi128_si32(packed));
            std::memcpy(frame, &word, sizeof word);
        } else {
            // Copies the byte into both lanes of the frame, so 0x7F becomes 0x7F7F.
            const __m128i frames = _mm_or_si128(bytes, _mm_slli_epi32(bytes, 8));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(frame), _mm_packus_epi32(frames, frames));
        }
    }
}

// Four frames at a time: the double products of the baseline, four to a vector.
template <typename Lane, int Channels, bool Keep>
[[gnu::target("avx2")]] void RampWide(std::uint8_t* frame, std::int64_t count, const Ramp& ramp) {
    using Access = FrameAccess<Lane, Channels>;
    const __m256d m = _mm256_set1_pd(ramp.M);
    const __m256d margin = _mm256_set1_pd(Margin);
    const __m256d zero = _mm256_setzero_pd();
    // Negative zero has only the sign bit set, so the andnot below takes an absolute value.
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const auto first = static_cast<double>(ramp.First);
    const auto step = static_cast<double>(ramp.Step);
    // Holds c for four frames in a row. These are whole numbers well below 2^53, so adding
    // fourSteps again and again brings in no rounding error.
    __m256d c = _mm256_setr_pd(first, first + step, first + 2 * step, first + 3 * step);
    const __m256d fourSteps = _mm256_set1_pd(4 * step);
    // Locals, because the frames written could alias ramp as far as the compiler knows.
    const bool exact = ramp.Exact;
    const std::int64_t firstC = ramp.First;
    const std::int64_t stepC = ramp.Step;
    const double multiplier = ramp.M;
    std::int64_t k = 0;
    for (; k + 4 <= count; k += 4, c = _mm256_add_pd(c, fourSteps)) {
        std::uint8_t* at = frame + k * Access::Size;
        const __m128i w = LoadFour<Lane, Channels>(at);
        const __m256d q = _mm256_mul_pd(_mm256_mul_pd(c, _mm256_cvtepi32_pd(w)), m);
        // The conversion to 32 bits fits because ApplyPhase calls this loop only when |q| is at
        // most DoubleLimit, 2^20.
        __m128i scaled = _mm256_cvttpd_epi32(q);
        if (!exact) {
            // The distance to the nearest whole number covers in one comparison both ends that the
            // scalar loop tests separately.
            const __m256d nearest =
                _mm256_round_pd(q, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
            const __m256d distance = _mm256_andnot_pd(signBit, _mm256_sub_pd(q, nearest));
            const __m256d close = _mm256_and_pd(_mm256_cmp_pd(distance, margin, _CMP_LE_OQ),
                                                _mm256_cmp_pd(q, zero, _CMP_NEQ_OQ));
            // One doubtful lane sends all four through the extended multiplication. That does no
            // harm to the others, since it is the result the doubles are meant to reproduce.
            if (_mm256_movemask_pd(close) != 0) {
                alignas(16) std::int32_t lanes[4];
                alignas(16) std::int32_t values[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), scaled);
                _mm_store_si128(reinterpret_cast<__m128i*>(values), w);
                for (int i = 0; i < 4; ++i) {
                    lanes[i] = static_cast<std::int32_t>(
                        ScaleExtended((firstC + stepC * (k + i)) * values[i], multiplier));
                }
                scaled = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
            }
        }
        StoreFour<Lane, Channels>(at, Keep ? _mm_sub_epi32(w, scaled) : scaled);
    }
    // Finishes the last zero to three frames, continuing from k.
    RampFrames<Lane, Channels, Keep, true>(frame, k, count, ramp);
}

template <typename Lane, int Channels>
void ApplyPhase(std::uint8_t* data, const EnvelopePhase& phase, std::int64_t last) {
    using Access = FrameAccess<Lane, Channels>;
    if (!phase.Runs || phase.First > last) {
        return;
    }
    // A phase covers both of its ends, Length + 1 frames, and is cut at index last. That index is
    // itself included, so data must have room for one frame beyond the whole ones.
    const std::int64_t count = std::min(phase.Length, last - phase.First) + 1;
    std::uint8_t* frame = data + phase.First * Access::Size;
    if (phase.Curve == EnvelopeCurve::Hold) {
        // A hold leaves the level alone, but in stereo the first lane is still copied over the
        // second, as the other phases do through Write. Mono has nothing to change.
        if constexpr (Channels > 1) {
            for (std::int64_t k = 0; k < count; ++k, frame += Access::Size) {
                Access::Write(frame, Access::Read(frame));
            }
        }
        return;
    }
    Ramp ramp;
    ramp.M = phase.Multiplier;
    // The attack and the decay count c up from 0 to the length, the release counts down from the
    // length to 0, and the sustain, in the default branch, keeps c at 1.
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
    // c is linear in k, so its largest size is at one of the two ends.
    const double largestC = static_cast<double>(
        std::max(std::abs(ramp.First), std::abs(ramp.First + ramp.Step * (count - 1))));
    const double largestW = sizeof(Lane) == 2 ? 32768 : 128;
    // An exact product needs no more bits than both factors together. A sustain of 75 gives 2 bits
    // for 0.75 and 16 for 32768, so 18 fit easily, while 1/1000 fills the mantissa and does not.
    ramp.Exact = SignificantBits(ramp.M) + BitLength(largestC * largestW) <= 53;
    // An attack over L frames peaks at L * (1/L) * 32768, about 2^15, and so stays under the limit
    // of 2^20.
    const bool doubles = largestC * largestW * std::fabs(ramp.M) <= DoubleLimit;
    const bool keep = phase.Curve == EnvelopeCurve::Decay;
    // RampWide is compiled for AVX2 and may run only when this check allows it.
    if (doubles && CpuExtensionsInUse()) {
        keep ? RampWide<Lane, Channels, true>(frame, count, ramp)
             : RampWide<Lane, Channels, false>(frame, count, ramp);
    } else {
        keep ? RampBaseline<Lane, Channels, true>(frame, count, ramp, doubles)
             : RampBaseline<Lane, Channels, false>(frame, count, ramp, doubles);
    }
}

template <typename Lane, int Channels>
void ApplyPhases(std::uint8_t* data, const std::array<EnvelopePhase, 5>& phases,
                 std::int64_t last) {
    for (const EnvelopePhase& phase : phases) {
        ApplyPhase<Lane, Channels>(data, phase, last);
    }
}

} // namespace

// For 9600 mono 16-bit frames with attack 10, hold 0, decay 20 and release 30, the attack takes
// frames 0 to 960, the decay 961 to 2881, the sustain 2882 to 6722 and the release 6723 to 9600.
// The unused hold takes none.
std::array<EnvelopePhase, 5> PlanEnvelope(const EnvelopeParameters& envelope, std::int32_t size,
                                          int frameSize) {
    std::int64_t a = envelope.Attack;
    std::int64_t h = envelope.Hold;
    std::int64_t d = envelope.Decay;
    std::int64_t r = envelope.Release;
    const std::int64_t sum = a + h + d + r;
    // Shares above 100 percent in total are scaled down, and the release takes the rounding
    // remainder so that they add up to 100. 50, 30, 40 and 30 become 33, 20, 26 and 21.
    if (sum > 100) {
        a = a * 100 / sum;
        h = h * 100 / sum;
        d = d * 100 / sum;
        r = 100 - a - h - d;
    }
    const std::int64_t x = 100 - a - h - d - r;
    const std::int64_t frames = size / frameSize;
    const double s = static_cast<long double>(envelope.Sustain) / 100;
    // Multiplies before dividing, so only one truncation happens: 10 percent of 19200 bytes at two
    // bytes a frame is 960. The 64-bit percent keeps the product from overflowing.
    const auto share = [&](std::int64_t percent) { return percent * size / (100 * frameSize); };

    std::array<EnvelopePhase, 5> phases;
    std::int64_t b = 0;
    const auto place = [&](EnvelopePhase& phase, EnvelopeCurve curve, std::int64_t length,
                           bool runs) {
        phase.Curve = curve;
        phase.First = b;
        phase.Length = length;
        phase.Runs = runs;
        // The extra one is there because First + Length still belongs to the phase. A phase that
        // does not run leaves b alone, so the next one starts in its place.
        if (runs) {
            b += length + 1;
        }
    };
    std::int64_t length = share(a);
    place(phases[0], EnvelopeCurve::Attack, length, length > 0);
    // A share too short for one frame is skipped, which also avoids dividing by zero.
    if (length > 0) {
        phases[0].Multiplier = 1.0L / static_cast<long double>(length);
    }
    length = share(h);
    place(phases[1], EnvelopeCurve::Hold, length, length > 0);
    length = share(d);
    place(phases[2], EnvelopeCurve::Decay, length, length > 0);
    if (length > 0) {
        // The part removed grows from nothing to 100 - Sustain percent over the phase, so the last
        // decay frame is at the sustain level.
        phases[2].Multiplier = static_cast<long double>(100 - envelope.Sustain) /
                               static_cast<long double>(length) / 100;
    }
    // Without a release the sustain runs to the end of the data and picks up the frames lost to
    // truncation in the earlier shares. With one, it keeps to its own share.
    length = r > 0 ? share(x) : frames - b;
    place(phases[3], EnvelopeCurve::Sustain, length, x > 0);
    phases[3].Multiplier = s;
    // The release takes what is left instead of a share of its own, so it ends at index frames,
    // where its factor reaches 0.
    length = frames - b;
    place(phases[4], EnvelopeCurve::Release, length, r > 0 && length > 0);
    if (phases[4].Runs) {
        // Starts at the sustain level and falls in equal steps: c = length gives s and c = 0 gives
        // silence.
        phases[4].Multiplier = static_cast<long double>(s) / static_cast<long double>(length);
    }
    return phases;
}

void ApplyEnvelope(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                   const EnvelopeParameters& envelope) {
    const int frameSize = format.FrameSize();
    const std::int64_t last = size / frameSize; // the frame just past the whole frames
    const auto phases = PlanEnvelope(envelope, size, frameSize);
    // Sample width and channel count become template arguments here, once for the whole block. The
    // 16-bit lanes are unsigned only as storage; Read restores their sign.
    if (format.Bits16) {
        format.Stereo ? ApplyPhases<std::uint16_t, 2>(data, phases, last)
                      : ApplyPhases<std::uint16_t, 1>(data, phases, last);
    } else {
        format.Stereo ? ApplyPhases<std::uint8_t, 2>(data, phases, last)
                      : ApplyPhases<std::uint8_t, 1>(data, phases, last);
    }
}

} // namespace tonegen
