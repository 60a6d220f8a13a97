#pragma once
// The voice of a noise partial: one draw of the build's generator per frame.
//
// The draws are made a chunk of frames at a time into a table that the voice then walks like a
// periodic voice's tables. The generator can jump ahead (NoiseJump), so a vector of lanes holds
// the states of consecutive draws and each lane moves on by the vector's width at once: the
// draws of a chunk no longer wait for one another.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Arithmetic.h"
#include "GroupWalk.h"
#include "LaneVectors.h"
#include "NoiseGenerator.h"
#include "PeriodRule.h"

namespace tonegen {

template <typename Lane> class NoiseVoice final : public TableVoice<NoiseVoice<Lane>, Lane> {
    using Base = TableVoice<NoiseVoice<Lane>, Lane>;
    using Base::FKernels;
    friend Base;

  public:
    NoiseVoice(const PartialShape& shape, std::uint32_t state, const Kernels& kernels)
        : Base(kernels), FLow(shape.Low),
          FRange(static_cast<std::uint32_t>(static_cast<std::int64_t>(shape.Span + 1.0L))),
          FState(state), FTable(static_cast<std::size_t>(ChunkFrames + VoiceOverrun)) {
        // d + low truncates to d + floor(low), moved one toward zero where negative, as long as
        // the fraction of low is far enough from 0 and 1 that no rounding step can reach a
        // whole number. 8-bit truncates after adding 128, so its threshold lies 128 lower.
        const double floorLow = std::floor(shape.Low);
        const double fraction = shape.Low - floorLow;
        FWhole = static_cast<std::int64_t>(floorLow);
        FRoundsUp = fraction != 0 ? 1 : 0;
        FExact = std::fabs(shape.Low) < 0x1p31 &&
                 (fraction == 0 || (fraction >= 0x1p-10 && fraction <= 1 - 0x1p-10));
    }

  private:
    // Frames drawn per chunk; the table holds VoiceOverrun draws more, the next chunk's start.
    static constexpr std::int64_t ChunkFrames = 4096;
    static constexpr std::int64_t Threshold = sizeof(Lane) == 2 ? 0 : -128;

    TableGroup<Lane> CurrentGroup() const { return FGroup; }
    static bool Crossing() { return true; }

    TableGroup<Lane> NextGroupOfTables() {
        const std::int64_t count = ChunkFrames + VoiceOverrun;
        if (!FExact) {
            DrawRounded(count);
        } else if (FKernels->WideVectors()) {
            DrawWide(count);
        } else {
            DrawExact<16>(count);
        }
        FState = ChunkJump().Apply(FState);
        FGroup = {FGroup.End, FGroup.End + ChunkFrames, FTable.data()};
        return FGroup;
    }

    static const NoiseJump& ChunkJump() {
        static const NoiseJump jump = JumpOf(ChunkFrames);
        return jump;
    }

    // Where low's fraction lies too near a whole number for the exact rule, each value goes
    // through the extended sum.
    void DrawRounded(std::int64_t count) {
        NoiseGenerator noise{FState};
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint32_t d = noise.Draw(FRange);
            FTable[static_cast<std::size_t>(i)] =
                Contribution<Lane>(static_cast<long double>(d) + FLow);
        }
    }

    [[gnu::target("avx2")]] void DrawWide(std::int64_t count) { DrawExact<32>(count); }

    // count draws (a multiple of Chains vectors), Chains vectors of consecutive ones at a time,
    // so that the chains of states, each a multiplication behind the one before, overlap. A lane
    // adds z = d + floor(low), plus one where low has a fraction and z lies below the threshold,
    // which for d >= 0 is d < threshold - floor(low).
    static constexpr int Chains = 4;

    // The jumps to the state of each lane's first draw, and on by all lanes.
    template <std::size_t Lanes> struct LaneJumps {
        NoiseJump ToDraw[Lanes];
        NoiseJump Step = JumpOf(Lanes);
        LaneJumps() {
            for (std::size_t i = 0; i < Lanes; ++i) {
                ToDraw[i] = JumpOf(i + 1);
            }
        }
    };

    template <std::size_t Bytes> [[gnu::always_inline]] void DrawExact(std::int64_t count) {
        if (sizeof(Lane) == 2 && FRange <= 0xFFFFu) {
            DrawPairs<Bytes>(count);
        } else if (FRange <= 0x10000u) {
            DrawExactAs<Bytes, true>(count);
        } else {
            DrawExactAs<Bytes, false>(count);
        }
    }

    // s * range >> 16 from the 16-bit halves of s, without 64-bit products; its upper half is
    // the draw s * range >> 32. Exact while range <= 2^16, when neither partial sum passes 2^32.
    template <typename States>
    [[gnu::always_inline]] static void NarrowSums(const States& s, std::uint32_t range,
                                                  States& sums) {
        sums = (s >> 16) * range + (((s & 0xFFFFu) * range) >> 16);
    }

    template <std::size_t Bytes, bool Narrow>
    [[gnu::always_inline]] void DrawExactAs(std::int64_t count) {
        constexpr std::size_t width = Bytes / sizeof(std::uint32_t);
        using States = kernels::Vector<std::uint32_t, Bytes>;
        using HalfStates = kernels::Vector<std::uint32_t, Bytes / 2>;
        using Products = kernels::Vector<std::uint64_t, Bytes>;
        using Lanes = kernels::Vector<Lane, width * sizeof(Lane)>;
        static const LaneJumps<Chains * width> jumps;
        States state[Chains];
        for (int c = 0; c < Chains; ++c) {
            for (std::size_t i = 0; i < width; ++i) {
                state[c][i] = jumps.ToDraw[c * width + i].Apply(FState);
            }
        }
        const NoiseJump step = jumps.Step;
        // Lanes below the threshold: those with d under the limit, or all, or none.
        const std::int64_t limit = Threshold - FWhole;
        const bool all = limit > std::int64_t{0xFFFFFFFF};
        const std::uint32_t cut = limit <= 0 || all ? 0u : static_cast<std::uint32_t>(limit);
        const auto whole = static_cast<std::uint32_t>(static_cast<std::uint64_t>(FWhole));
        const auto roundsUp = static_cast<std::uint32_t>(FRoundsUp);
        const std::uint32_t range = FRange;
        // A local, which the lanes written cannot alias as far as the compiler knows.
        Lane* const out = FTable.data();
        for (std::int64_t i = 0; i < count; i += Chains * static_cast<std::int64_t>(width)) {
            for (int c = 0; c < Chains; ++c) {
                States d;
                if constexpr (Narrow) {
                    NarrowSums(state[c], range, d);
                    d >>= 16;
                } else {
                    HalfStates low;
                    kernels::LowHalf(state[c], low, std::make_index_sequence<width / 2>{});
                    HalfStates high;
                    kernels::HighHalf(state[c], high, std::make_index_sequence<width / 2>{});
                    const auto wide = std::uint64_t{range};
                    const auto drawLow = __builtin_convertvector(
                        (__builtin_convertvector(low, Products) * wide) >> 32, HalfStates);
                    const auto drawHigh = __builtin_convertvector(
                        (__builtin_convertvector(high, Products) * wide) >> 32, HalfStates);
                    kernels::Join(drawLow, drawHigh, d, std::make_index_sequence<width>{});
                }
                const States below = all ? ~States{} : reinterpret_cast<States>(d < cut);
                const States add = d + whole + (below & roundsUp);
                const Lanes lanes = __builtin_convertvector(add, Lanes);
                std::memcpy(out + i + c * static_cast<std::int64_t>(width), &lanes, sizeof lanes);
                state[c] = state[c] * step.A + step.C;
            }
        }
    }

    // 16-bit lanes with a range below 2^16 (every 16-bit partial: its span is at most 65534).
    // Each pair of state vectors holds alternate draws, so that the draws of one in the lower
    // halves and of the other in the upper halves are consecutive 16-bit lanes, and the sums of
    // DrawExactAs run on twice as many lanes a vector.
    template <std::size_t Bytes> [[gnu::always_inline]] void DrawPairs(std::int64_t count) {
        constexpr std::size_t width = Bytes / sizeof(std::uint32_t);
        constexpr int pairs = Chains / 2;
        using States = kernels::Vector<std::uint32_t, Bytes>;
        using Halves = kernels::Vector<std::uint16_t, Bytes>;
        static const LaneJumps<Chains * width> jumps;
        States even[pairs];
        States odd[pairs];
        for (int p = 0; p < pairs; ++p) {
            for (std::size_t i = 0; i < width; ++i) {
                even[p][i] = jumps.ToDraw[2 * (p * width + i)].Apply(FState);
                odd[p][i] = jumps.ToDraw[2 * (p * width + i) + 1].Apply(FState);
            }
        }
        const NoiseJump step = jumps.Step;
        const std::uint32_t range = FRange;
        // Every draw lies below range, so a cut of range takes every lane.
        const std::int64_t limit = Threshold - FWhole;
        const auto cut = static_cast<std::uint16_t>(
            std::clamp<std::int64_t>(limit, 0, static_cast<std::int64_t>(FRange)));
        const auto whole = static_cast<std::uint16_t>(static_cast<std::uint64_t>(FWhole));
        const auto roundsUp = static_cast<std::uint16_t>(FRoundsUp);
        const Halves upper = reinterpret_cast<Halves>(States{} + 0xFFFF0000u);
        Lane* const out = FTable.data();
        for (std::int64_t i = 0; i < count; i += Chains * static_cast<std::int64_t>(width)) {
            for (int p = 0; p < pairs; ++p) {
                States evenSums;
                NarrowSums(even[p], range, evenSums);
                States oddSums;
                NarrowSums(odd[p], range, oddSums);
                const Halves d = reinterpret_cast<Halves>(evenSums >> 16) |
                                 (reinterpret_cast<Halves>(oddSums) & upper);
                const auto below = reinterpret_cast<Halves>(d < cut);
                const Halves lanes = d + whole + (below & roundsUp);
                std::memcpy(out + i + 2 * p * static_cast<std::int64_t>(width), &lanes,
                            sizeof lanes);
                even[p] = even[p] * step.A + step.C;
                odd[p] = odd[p] * step.A + step.C;
            }
        }
    }

    double FLow;
    std::uint32_t FRange;
    std::uint32_t FState; // before the first draw of the next chunk
    std::int64_t FWhole = 0;
    std::int64_t FRoundsUp = 0;
    bool FExact = false;
    std::vector<Lane> FTable;
    TableGroup<Lane> FGroup;
};

} // namespace tonegen
