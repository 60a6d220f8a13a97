#pragma once
// The vector part of the envelope: the ramps of EnvelopeRamp.h four and eight frames at a time,
// in functions compiled for AVX2 and called only where the variant's kernels have 32-byte
// vectors.

#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "EnvelopeRamp.h"

namespace tonegen::envelope {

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

} // namespace tonegen::envelope
