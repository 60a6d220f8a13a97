#pragma once
// The vector kernels of synthesis: lanes added, spread over channels and stored, written once in
// GCC and clang vector extensions (__builtin_shufflevector for the spreads). Each kernel takes the
// vector width as a parameter; the Avx2 variant instantiates them with 32 bytes inside functions
// compiled for AVX2, the Scalar variant with 16.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tonegen::kernels {

using Lane16 = std::uint16_t;
using Lane8 = std::uint8_t;
typedef Lane16 Lanes16x8 __attribute__((vector_size(16)));
typedef Lane8 Lanes8x16 __attribute__((vector_size(16)));
typedef Lane16 Lanes16x16 __attribute__((vector_size(32)));
typedef Lane8 Lanes8x32 __attribute__((vector_size(32)));
template <typename Lane, std::size_t Bytes> struct LaneVector;
template <> struct LaneVector<Lane16, 16> { using Type = Lanes16x8; };
template <> struct LaneVector<Lane8, 16> { using Type = Lanes8x16; };
template <> struct LaneVector<Lane16, 32> { using Type = Lanes16x16; };
template <> struct LaneVector<Lane8, 32> { using Type = Lanes8x32; };

// Vectors of Bytes bytes of T, for the widths the kernels use. (GCC drops vector_size from a
// typedef whose size depends on a template parameter, so each one is spelt out.)
template <typename T, std::size_t Bytes> struct VectorOf;
#define QMV_VECTOR_OF(T, Bytes)                                                                    \
    template <> struct VectorOf<T, Bytes> { typedef T Type __attribute__((vector_size(Bytes))); }
QMV_VECTOR_OF(std::uint8_t, 4);
QMV_VECTOR_OF(std::uint8_t, 8);
QMV_VECTOR_OF(std::uint16_t, 8);
QMV_VECTOR_OF(std::uint16_t, 16);
QMV_VECTOR_OF(std::uint16_t, 32);
QMV_VECTOR_OF(std::uint32_t, 8);
QMV_VECTOR_OF(std::uint32_t, 16);
QMV_VECTOR_OF(std::uint32_t, 32);
QMV_VECTOR_OF(std::uint64_t, 16);
QMV_VECTOR_OF(std::uint64_t, 32);
#undef QMV_VECTOR_OF
template <typename T, std::size_t Bytes> using Vector = typename VectorOf<T, Bytes>::Type;

// lanes[i] += add[i] for vectors whole vectors of Bytes. Vector types make this vectorised at
// every optimisation level; memcpy keeps the type-punned accesses defined.
template <typename Lane, std::size_t Bytes>
[[gnu::always_inline]] inline void AddVectorsOf(std::uint8_t* lanes, const Lane* add,
                                                std::int64_t vectors) {
    using Vector = typename LaneVector<Lane, Bytes>::Type;
    for (std::int64_t v = 0; v < vectors; ++v) {
        Vector sum;
        Vector more;
        std::memcpy(&sum, lanes, sizeof sum);
        std::memcpy(&more, add, sizeof more);
        sum += more;
        std::memcpy(lanes, &sum, sizeof sum);
        lanes += Bytes;
        add += Bytes / sizeof(Lane);
    }
}

template <typename Lane> void AddLanes(std::uint8_t* lanes, const Lane* add, std::int64_t count) {
    constexpr std::int64_t perVector = 16 / sizeof(Lane);
    const std::int64_t vectors = count / perVector;
    AddVectorsOf<Lane, 16>(lanes, add, vectors);
    for (std::int64_t i = vectors * perVector; i < count; ++i) {
        Lane lane;
        std::memcpy(&lane, lanes + i * static_cast<std::int64_t>(sizeof(Lane)), sizeof lane);
        lane = static_cast<Lane>(lane + add[i]);
        std::memcpy(lanes + i * static_cast<std::int64_t>(sizeof(Lane)), &lane, sizeof lane);
    }
}

// Each lane of the low (or high) half of v, twice in a row: mono lanes spread to stereo frames.
// __builtin_shufflevector takes its indices as constants, which GCC and clang both accept.
// Vectors go by reference: passed by value, a 32-byte vector would change the calling convention
// between the AVX2 and the baseline builds of this code.
template <typename Vector, std::size_t... I>
[[gnu::always_inline]] inline void SpreadLow(const Vector& v, Vector& out,
                                             std::index_sequence<I...>) {
    out = __builtin_shufflevector(v, v, static_cast<int>(I / 2)...);
}
template <typename Vector, std::size_t... I>
[[gnu::always_inline]] inline void SpreadHigh(const Vector& v, Vector& out,
                                              std::index_sequence<I...>) {
    out = __builtin_shufflevector(v, v, static_cast<int>((sizeof...(I) + I) / 2)...);
}
// The low or high half of v, and two halves joined, for indices 0 .. half - 1 (or 0 .. whole - 1
// for Join).
template <typename Vector, typename Half, std::size_t... I>
[[gnu::always_inline]] inline void LowHalf(const Vector& v, Half& out, std::index_sequence<I...>) {
    out = __builtin_shufflevector(v, v, static_cast<int>(I)...);
}
template <typename Vector, typename Half, std::size_t... I>
[[gnu::always_inline]] inline void HighHalf(const Vector& v, Half& out, std::index_sequence<I...>) {
    out = __builtin_shufflevector(v, v, static_cast<int>(sizeof...(I) + I)...);
}
template <typename Half, typename Vector, std::size_t... I>
[[gnu::always_inline]] inline void Join(const Half& low, const Half& high, Vector& out,
                                        std::index_sequence<I...>) {
    out = __builtin_shufflevector(low, high, static_cast<int>(I)...);
}
template <typename Vector>
using LaneIndices = std::make_index_sequence<sizeof(Vector) / sizeof(Vector{}[0])>;

// Adds Count tables into the lanes, vector by vector; the sums start from fill where
// FromSilence, and go to the frames at frames, Channels lanes each, where Channels is not 0.
// Voices that go through a block together load and store each vector of lanes once rather than
// once each.
template <typename Lane, std::size_t Bytes, bool FromSilence, int Channels, int Count>
[[gnu::always_inline]] inline void CombineJoinedOf(std::uint8_t* lanes, const Lane* const* adds,
                                                   std::int64_t vectors, std::uint8_t* frames,
                                                   Lane fill) {
    using Vector = typename LaneVector<Lane, Bytes>::Type;
    constexpr std::int64_t perVector = Bytes / sizeof(Lane);
    const Lane* add[Count];
    for (int i = 0; i < Count; ++i) {
        add[i] = adds[i];
    }
    // Silence is loaded from memory on each pass: a vector made from fill, GCC 12 rebuilt lane
    // by lane on every pass of the loop.
    Lane silence[perVector];
    std::fill_n(silence, perVector, fill);
    for (std::int64_t v = 0; v < vectors; ++v) {
        Vector sum;
        std::memcpy(&sum, FromSilence ? silence : static_cast<const void*>(lanes), sizeof sum);
        for (int i = 0; i < Count; ++i) {
            Vector more;
            std::memcpy(&more, add[i] + v * perVector, sizeof more);
            sum += more;
        }
        if constexpr (Channels == 0) {
            std::memcpy(lanes, &sum, sizeof sum);
        } else if constexpr (Channels == 1) {
            std::memcpy(frames, &sum, sizeof sum);
        } else {
            Vector low;
            SpreadLow(sum, low, LaneIndices<Vector>{});
            Vector high;
            SpreadHigh(sum, high, LaneIndices<Vector>{});
            std::memcpy(frames, &low, sizeof low);
            std::memcpy(frames + Bytes, &high, sizeof high);
        }
        lanes += Bytes;
        if constexpr (Channels != 0) {
            frames += Bytes * Channels;
        }
    }
}

// One table: plain adds into the lanes take the simplest loop.
template <typename Lane, std::size_t Bytes, bool FromSilence, int Channels>
[[gnu::always_inline]] inline void CombineVectorsOf(std::uint8_t* lanes, const Lane* add,
                                                    std::int64_t vectors, std::uint8_t* frames,
                                                    Lane fill) {
    if constexpr (!FromSilence && Channels == 0) {
        AddVectorsOf<Lane, Bytes>(lanes, add, vectors);
    } else {
        CombineJoinedOf<Lane, Bytes, FromSilence, Channels, 1>(lanes, &add, vectors, frames, fill);
    }
}

template <typename Lane, std::size_t Bytes, bool FromSilence, int Channels>
[[gnu::always_inline]] inline void CombineJoined(int count, std::uint8_t* lanes,
                                                 const Lane* const* adds, std::int64_t vectors,
                                                 std::uint8_t* frames, Lane fill) {
    switch (count) {
    case 1:
        CombineJoinedOf<Lane, Bytes, FromSilence, Channels, 1>(lanes, adds, vectors, frames, fill);
        break;
    case 2:
        CombineJoinedOf<Lane, Bytes, FromSilence, Channels, 2>(lanes, adds, vectors, frames, fill);
        break;
    case 3:
        CombineJoinedOf<Lane, Bytes, FromSilence, Channels, 3>(lanes, adds, vectors, frames, fill);
        break;
    default:
        CombineJoinedOf<Lane, Bytes, FromSilence, Channels, 4>(lanes, adds, vectors, frames, fill);
        break;
    }
}

// Tables summed per load and store of the lanes: beyond a few, the bookkeeping of every
// voice's group ends costs more than the lanes' loads and stores save.
inline constexpr int MaxJoinedPerPass = 4;

// One lane of a pass: the sum of the lane (or fill) and add, to the lane or to every channel of
// the frame.
template <typename Lane, bool FromSilence, int Channels>
[[gnu::always_inline]] inline void CombineLane(std::uint8_t* lane, Lane add, std::uint8_t* frame,
                                               Lane fill) {
    Lane sum = fill;
    if constexpr (!FromSilence) {
        std::memcpy(&sum, lane, sizeof sum);
    }
    sum = static_cast<Lane>(sum + add);
    if constexpr (Channels == 0) {
        std::memcpy(lane, &sum, sizeof sum);
    } else {
        for (int c = 0; c < Channels; ++c) {
            std::memcpy(frame + c * static_cast<int>(sizeof sum), &sum, sizeof sum);
        }
    }
}

template <typename Lane, bool FromSilence, int Channels>
void CombineLanes(std::uint8_t* lanes, const Lane* add, std::int64_t count, std::uint8_t* frames,
                  Lane fill) {
    constexpr std::int64_t frameSize =
        static_cast<std::int64_t>(sizeof(Lane)) * (Channels == 0 ? 1 : Channels);
    for (std::int64_t i = 0; i < count; ++i) {
        CombineLane<Lane, FromSilence, Channels>(
            lanes + i * static_cast<std::int64_t>(sizeof(Lane)), add[i],
            Channels == 0 ? nullptr : frames + i * frameSize, fill);
    }
}
// Writes count frames from their lanes, every channel of a frame the same: the frames up to the
// first 16-byte boundary one by one, then whole vectors, then the rest.
template <typename Lane, bool Stereo>
void StoreFramesOf(const Lane* lanes, std::int64_t count, std::uint8_t* data) {
    using Vector = typename LaneVector<Lane, 16>::Type;
    constexpr std::int64_t frameSize = sizeof(Lane) * (Stereo ? 2 : 1);
    constexpr std::int64_t perVector = 16 / sizeof(Lane);
    const auto storeFrame = [&](std::int64_t i) {
        for (std::int64_t c = 0; c < (Stereo ? 2 : 1); ++c) {
            std::memcpy(data + i * frameSize + c * static_cast<std::int64_t>(sizeof(Lane)),
                        lanes + i, sizeof(Lane));
        }
    };
    std::int64_t i = 0;
    for (; i < count && i < 16 && reinterpret_cast<std::uintptr_t>(data + i * frameSize) % 16 != 0;
         ++i) {
        storeFrame(i);
    }
    for (; i + perVector <= count; i += perVector) {
        Vector vector;
        std::memcpy(&vector, lanes + i, sizeof vector);
        std::uint8_t* at = data + i * frameSize;
        if constexpr (Stereo) {
            Vector low;
            SpreadLow(vector, low, LaneIndices<Vector>{});
            Vector high;
            SpreadHigh(vector, high, LaneIndices<Vector>{});
            std::memcpy(at, &low, sizeof low);
            std::memcpy(at + 16, &high, sizeof high);
        } else {
            std::memcpy(at, &vector, sizeof vector);
        }
    }
    for (; i < count; ++i) {
        storeFrame(i);
    }
}

template <typename Lane>
void StoreFrames(const Lane* lanes, std::int64_t count, std::uint8_t* data, bool stereo) {
    stereo ? StoreFramesOf<Lane, true>(lanes, count, data)
           : StoreFramesOf<Lane, false>(lanes, count, data);
}

} // namespace tonegen::kernels
