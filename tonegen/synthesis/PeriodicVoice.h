#pragma once
// The voice of a sine, square, triangle or sawtooth partial.
//
// Within one partial every period restarts at phase 0 with the same constants, so what a frame
// adds depends only on its index within the period. A periodic voice therefore computes one
// period of lanes once and adds it into the accumulator period after period; the period
// boundaries still come from the period rule, product by product.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Arithmetic.h"
#include "GroupWalk.h"
#include "LaneVectors.h"
#include "PeriodRule.h"
#include "Voice.h"

namespace tonegen {

// How many periods a periodic voice takes at a time: each group of periods costs bookkeeping
// and a mispredicted branch or two, so periods go in groups of several hundred frames. A group
// size divides the batch of period lengths.
inline int PeriodsPerGroup(std::int64_t whole) {
    int group = 1;
    while (group < 16 && group * whole < 768) {
        group *= 2;
    }
    return group;
}

// A sine, square, triangle or sawtooth, taken a group of periods at a time. Periods last trunc(T)
// or trunc(T) + 1 frames, so a group of G periods has one of 2^G patterns of lengths, and each
// has a table: the lanes of the group's periods, and behind them VoiceOverrun lanes of the next
// period's start, so a vector may run across the end of a group or of a block; only the lanes up
// to the first aligned frame go one by one. Periods shorter than the overrun are added exactly.
// The lengths follow the fractions of n * T, so only a few of the patterns ever come, and a
// table is built when its pattern first does.
template <typename Lane> class PeriodicVoice final : public TableVoice<PeriodicVoice<Lane>, Lane> {
    using Base = TableVoice<PeriodicVoice<Lane>, Lane>;
    using Base::FFrame;
    using Base::FKernels;
    friend Base;

  public:
    PeriodicVoice(TTGWave wave, const PartialShape& shape, std::int64_t frames,
                  const Kernels& kernels)
        : Base(kernels), FWave(wave), FShape(shape), FT(shape.T),
          FWhole(static_cast<std::int64_t>(shape.T)), FGroup(PeriodsPerGroup(FWhole)) {
        FValues = PeriodValues(wave, shape, std::min(FWhole + 1, frames));
        FCrossing = FWhole >= VoiceOverrun;
    }

    // Its vectors run across its group ends, so it stops only on whole vectors, where the others
    // stop too.
    int JoinedLaneBytes() const override { return FCrossing ? static_cast<int>(sizeof(Lane)) : 0; }

    // As each voice's Render in turn, the first taking pass's start and the last its
    // frames, for joinable voices that all stopped at the same frame.
    static void RenderJoined(PeriodicVoice* const* voices, int count, std::uint8_t* accumulator,
                             std::int64_t first, std::int64_t end, const VoicePass& pass) {
        if (voices[0]->FKernels->WideVectors()) {
            RenderJoinedWide(voices, count, accumulator, first, end, pass);
        } else {
            RenderJoinedAs<16>(voices, count, accumulator, first, end, pass);
        }
    }

  private:
    [[gnu::target("avx2")]] static void RenderJoinedWide(PeriodicVoice* const* voices, int count,
                                                         std::uint8_t* accumulator,
                                                         std::int64_t first, std::int64_t end,
                                                         const VoicePass& pass) {
        RenderJoinedAs<32>(voices, count, accumulator, first, end, pass);
    }

    template <std::int64_t Bytes>
    [[gnu::always_inline]] static void RenderJoinedAs(PeriodicVoice* const* voices, int count,
                                                      std::uint8_t* accumulator, std::int64_t first,
                                                      std::int64_t end, const VoicePass& pass) {
        constexpr std::int64_t perVector = Bytes / static_cast<std::int64_t>(sizeof(Lane));
        const auto fill = static_cast<Lane>(pass.Fill);
        const int channels = pass.Frames == nullptr ? 0 : pass.Channels;
        const std::int64_t frameSize = static_cast<std::int64_t>(sizeof(Lane)) * channels;
        const int passes = (count + kernels::MaxJoinedPerPass - 1) / kernels::MaxJoinedPerPass;
        // Locals, because the lanes written could alias the members as far as the compiler knows.
        std::int64_t start[PartialCount];
        std::int64_t groupEnd[PartialCount];
        const Lane* table[PartialCount];
        const Lane* adds[PartialCount];
        for (int v = 0; v < count; ++v) {
            start[v] = voices[v]->FStart;
            groupEnd[v] = voices[v]->FStart + voices[v]->FLength;
            table[v] = voices[v]->FTable;
        }
        std::int64_t frame = voices[0]->FFrame;
        while (frame < end) {
            std::int64_t limit = end;
            for (int v = 0; v < count; ++v) {
                if (frame >= groupEnd[v]) {
                    voices[v]->NextGroup();
                    start[v] = voices[v]->FStart;
                    groupEnd[v] = voices[v]->FStart + voices[v]->FLength;
                    table[v] = voices[v]->FTable;
                }
                limit = std::min(limit, groupEnd[v]);
                adds[v] = table[v] + (frame - start[v]);
            }
            const std::int64_t vectors = (limit - frame + perVector - 1) / perVector;
            std::uint8_t* lanes =
                accumulator + (frame - first) * static_cast<std::int64_t>(sizeof(Lane));
            std::uint8_t* at = channels == 0 ? nullptr : pass.Frames + (frame - first) * frameSize;
            for (int p = 0, v = 0; p < passes; ++p) {
                // Balanced passes, so that none is left with a single table.
                const int n = (count - v) / (passes - p);
                const bool silent = p == 0 && pass.FromSilence;
                const int out = p == passes - 1 ? channels : 0;
                if (silent) {
                    CombineJoinedIn<Bytes, true>(out, n, lanes, adds + v, vectors, at, fill);
                } else {
                    CombineJoinedIn<Bytes, false>(out, n, lanes, adds + v, vectors, at, fill);
                }
                v += n;
            }
            frame += vectors * perVector;
        }
        for (int v = 0; v < count; ++v) {
            voices[v]->FFrame = std::max(voices[v]->FFrame, frame);
        }
    }

    template <std::int64_t Bytes, bool FromSilence>
    [[gnu::always_inline]] static void
    CombineJoinedIn(int channels, int n, std::uint8_t* lanes, const Lane* const* adds,
                    std::int64_t vectors, std::uint8_t* at, Lane fill) {
        if (channels == 0) {
            kernels::CombineJoined<Lane, Bytes, FromSilence, 0>(n, lanes, adds, vectors, at, fill);
        } else if (channels == 1) {
            kernels::CombineJoined<Lane, Bytes, FromSilence, 1>(n, lanes, adds, vectors, at, fill);
        } else {
            kernels::CombineJoined<Lane, Bytes, FromSilence, 2>(n, lanes, adds, vectors, at, fill);
        }
    }

    TableGroup<Lane> CurrentGroup() const { return {FStart, FStart + FLength, FTable}; }
    TableGroup<Lane> NextGroupOfTables() {
        NextGroup();
        return CurrentGroup();
    }
    bool Crossing() const { return FCrossing; }

    void NextGroup() {
        FStart += FLength;
        if (FNext == BatchSize) {
            PeriodLengths(FT, FFirstUncomputed, FLengths.data(), BatchSize, *FKernels);
            FFirstUncomputed += BatchSize;
            FNext = 0;
        }
        const std::int64_t* lengths = FLengths.data() + FNext;
        FNext += FGroup;
        // Locals and no branches: this runs for every group of every voice.
        const int group = FGroup;
        const std::int64_t whole = FWhole;
        std::int64_t length = 0;
        std::size_t pattern = 0;
        std::uint64_t unusual = 0;
        for (int i = 0; i < group; ++i) {
            const auto longer = static_cast<std::uint64_t>(lengths[i] - whole);
            unusual |= longer >> 1;
            // Shifted into place rather than in turn, so that the bits do not wait for each other.
            pattern |= static_cast<std::size_t>(longer & 1) << (group - 1 - i);
            length += lengths[i];
        }
        FLength = length;
        if (unusual == 0) {
            FTable = Table(pattern, lengths);
        } else {
            // Period lengths are trunc(T) or trunc(T) + 1; any other is built when it comes.
            const std::vector<double> values =
                PeriodValues(FWave, FShape, *std::max_element(lengths, lengths + FGroup));
            Tabulate(FOther, lengths, values);
            FTable = FOther.data();
        }
    }

    // The table of a usual pattern, looked up in a small open-addressed index: a general map
    // costs more per group than the group's adds.
    const Lane* Table(std::size_t pattern, const std::int64_t* lengths) {
        std::size_t slot = (pattern * 0x9E3779B97F4A7C15u) >> (64 - SlotBits);
        while (FSlotKeys[slot] != NoPattern && FSlotKeys[slot] != pattern) {
            slot = (slot + 1) % FSlotKeys.size();
        }
        if (FSlotKeys[slot] == pattern) {
            return FSlotTables[slot];
        }
        if (FTables.size() == MaxTables) {
            Tabulate(FOther, lengths, FValues);
            return FOther.data();
        }
        FTables.emplace_back();
        Tabulate(FTables.back(), lengths, FValues);
        FSlotKeys[slot] = pattern;
        FSlotTables[slot] = FTables.back().data();
        return FSlotTables[slot];
    }

    // The lanes of the group's periods of the given lengths, then the start of the next period,
    // as far as there are values. Where the tone ends inside its first period, zeros stand in
    // for the lanes past its end.
    void Tabulate(std::vector<Lane>& table, const std::int64_t* lengths,
                  const std::vector<double>& values) {
        table.clear();
        const auto add = [&](std::int64_t count) {
            for (std::int64_t j = 0; j < count; ++j) {
                table.push_back(j < static_cast<std::int64_t>(values.size())
                                    ? Contribution<Lane>(values[static_cast<std::size_t>(j)])
                                    : Lane{0});
            }
        };
        for (int i = 0; i < FGroup; ++i) {
            add(lengths[i]);
        }
        add(VoiceOverrun);
    }

    TTGWave FWave;
    PartialShape FShape;
    long double FT;
    std::int64_t FWhole;         // trunc(T)
    int FGroup;                  // periods per group
    std::vector<double> FValues; // v of frames 0 .. trunc(T) of a period
    bool FCrossing = false;
    // Tables by pattern, the first period in the highest bit; a sequence of lengths that keeps
    // bringing new patterns has its further tables built each time instead. Moving a table
    // keeps its lanes where they are, so the index may point into them.
    static constexpr std::size_t MaxTables = 64;
    static constexpr int SlotBits = 7;
    static constexpr std::size_t NoPattern = ~std::size_t{0};
    std::vector<std::vector<Lane>> FTables;
    std::array<std::size_t, std::size_t{1} << SlotBits> FSlotKeys = Unused();
    std::array<const Lane*, std::size_t{1} << SlotBits> FSlotTables{};
    static std::array<std::size_t, std::size_t{1} << SlotBits> Unused() {
        std::array<std::size_t, std::size_t{1} << SlotBits> keys;
        keys.fill(NoPattern);
        return keys;
    }
    std::vector<Lane> FOther;
    const Lane* FTable = nullptr; // of the current group
    static constexpr int BatchSize = MaxPeriodBatch;
    std::array<std::int64_t, BatchSize> FLengths{}; // of the periods that come next
    int FNext = BatchSize;                          // place of the next period in FLengths
    std::int64_t FFirstUncomputed = 1;              // number of the period after FLengths
    std::int64_t FStart = 0;                        // first frame of the current group
    std::int64_t FLength = 0;                       // of the current group
};

} // namespace tonegen
