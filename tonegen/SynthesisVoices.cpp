#include "SynthesisVoices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

// Within one partial every period restarts at phase 0 with the same constants, so what a frame
// adds depends only on its index within the period. A periodic voice therefore computes one
// period of lanes once and adds it into the accumulator period after period; the period
// boundaries still come from the rule n * T - trunc((n - 1) * T), product by product. Noise is
// drawn frame by frame.

namespace tonegen {

namespace {

// The lengths of periods n .. n + count - 1 by the period rule: trunc(n * T - trunc((n - 1) *
// T)), both products in extended precision. In batches, so that no conversion waits for the one
// before it.
constexpr int MaxBatch = 64;

[[gnu::always_inline]] inline void PeriodLengthsOf(long double t, std::int64_t n,
                                                   std::int64_t* lengths, int count) {
    std::int64_t truncated[MaxBatch + 1];
    for (int i = 0; i <= count; ++i) {
        truncated[i] = static_cast<std::int64_t>(static_cast<long double>(n - 1 + i) * t);
    }
    // The difference of a product and a whole number below it is exact in extended precision,
    // so each length is the difference of two truncated products.
    for (int i = 0; i < count; ++i) {
        lengths[i] = truncated[i + 1] - truncated[i];
    }
}

// SSE3 converts extended values to integers by truncation directly; without it each conversion
// switches the x87 rounding mode twice, which costs more than everything else here.
[[gnu::target("sse3")]] void PeriodLengthsSse3(long double t, std::int64_t n, std::int64_t* lengths,
                                               int count) {
    PeriodLengthsOf(t, n, lengths, count);
}

void PeriodLengthsBaseline(long double t, std::int64_t n, std::int64_t* lengths, int count) {
    PeriodLengthsOf(t, n, lengths, count);
}

void PeriodLengths(long double t, std::int64_t n, std::int64_t* lengths, int count) {
    if (CpuExtensionsInUse()) {
        PeriodLengthsSse3(t, n, lengths, count);
    } else {
        PeriodLengthsBaseline(t, n, lengths, count);
    }
}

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

// The masks that spread a vector of lanes over the frames of two channels: its low and high
// halves, each lane twice.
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
    Vector silence = {};
    silence += fill;
    for (std::int64_t v = 0; v < vectors; ++v) {
        Vector sum = silence;
        if constexpr (!FromSilence) {
            std::memcpy(&sum, lanes, sizeof sum);
        }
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
constexpr int MaxJoinedPerPass = 4;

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

template <typename Lane> Lane Contribution(double v);
// 16-bit: the sample grows by trunc(v).
template <> Lane16 Contribution<Lane16>(double v) {
    return static_cast<Lane16>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
}
// 8-bit: the byte grows by trunc(128 + v) - 128, the truncation coming after the offset.
template <> Lane8 Contribution<Lane8>(double v) {
    const double x = 128.0L + v;
    return static_cast<Lane8>(static_cast<std::uint64_t>(static_cast<std::int64_t>(x) - 128));
}

// The values v of frames 0 .. count - 1 of a period of a sine, square, triangle or sawtooth.
std::vector<double> PeriodValues(TTGWave wave, const PartialShape& shape, std::int64_t count) {
    std::vector<double> values(static_cast<std::size_t>(count));
    double acc = shape.Low;
    for (std::int64_t j = 0; j < count; ++j) {
        double v = 0;
        switch (wave) {
        case tgSine:
            v = truncl(sinl(static_cast<long double>(j) * shape.Omega) / 2 * shape.Span);
            break;
        case tgSquare:
            v = j < shape.Half ? shape.Low : shape.High;
            break;
        case tgTriangle:
            v = std::trunc(acc);
            if (j < shape.Half) {
                acc = static_cast<long double>(acc) + shape.Step;
            } else {
                acc = static_cast<long double>(acc) - shape.Step;
                if (!(acc >= shape.Low)) {
                    acc = shape.Low;
                }
            }
            break;
        default:
            v = std::trunc(acc);
            acc = static_cast<long double>(acc) + shape.Step;
            break;
        }
        values[static_cast<std::size_t>(j)] = v;
    }
    return values;
}

// How many periods a periodic voice takes at a time: each group of periods costs bookkeeping
// and a mispredicted branch or two, so periods go in groups of several hundred frames. A group
// size divides the batch of period lengths.
int PeriodsPerGroup(std::int64_t whole) {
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
template <typename Lane> class PeriodicVoice final : public Voice {
  public:
    PeriodicVoice(TTGWave wave, const PartialShape& shape, std::int64_t frames)
        : FWave(wave), FShape(shape), FT(shape.T), FWhole(static_cast<std::int64_t>(shape.T)),
          FGroup(PeriodsPerGroup(FWhole)) {
        FValues = PeriodValues(wave, shape, std::min(FWhole + 1, frames));
        FCrossing = FWhole >= VoiceOverrun;
    }

    void Render(std::uint8_t* accumulator, std::int64_t first, std::int64_t end) override {
        RenderPass(accumulator, first, end, VoicePass{});
    }

    void RenderPass(std::uint8_t* accumulator, std::int64_t first, std::int64_t end,
                    const VoicePass& pass) override {
        if (CpuExtensionsInUse()) {
            RenderWide(accumulator, first, end, pass);
        } else {
            RenderAs<16>(accumulator, first, end, pass);
        }
    }

    // Its vectors run across its group ends, so it stops only on whole vectors, where the others
    // stop too.
    int JoinedLaneBytes() const override { return FCrossing ? static_cast<int>(sizeof(Lane)) : 0; }
    std::int64_t NextFrame() const { return FFrame; }

    // As each voice's RenderPass in turn, the first taking pass's start and the last its
    // frames, for joinable voices that all stopped at the same frame.
    static void RenderJoined(PeriodicVoice* const* voices, int count, std::uint8_t* accumulator,
                             std::int64_t first, std::int64_t end, const VoicePass& pass) {
        if (CpuExtensionsInUse()) {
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
        const int passes = (count + MaxJoinedPerPass - 1) / MaxJoinedPerPass;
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
            CombineJoined<Lane, Bytes, FromSilence, 0>(n, lanes, adds, vectors, at, fill);
        } else if (channels == 1) {
            CombineJoined<Lane, Bytes, FromSilence, 1>(n, lanes, adds, vectors, at, fill);
        } else {
            CombineJoined<Lane, Bytes, FromSilence, 2>(n, lanes, adds, vectors, at, fill);
        }
    }

    [[gnu::target("avx2")]] void RenderWide(std::uint8_t* accumulator, std::int64_t first,
                                            std::int64_t end, const VoicePass& pass) {
        RenderAs<32>(accumulator, first, end, pass);
    }

    template <std::int64_t Bytes>
    [[gnu::always_inline]] void RenderAs(std::uint8_t* accumulator, std::int64_t first,
                                         std::int64_t end, const VoicePass& pass) {
        const auto fill = static_cast<Lane>(pass.Fill);
        std::uint8_t* frames = pass.Frames;
        if (frames == nullptr) {
            pass.FromSilence ? RenderLanes<Bytes, true, 0>(accumulator, first, end, frames, fill)
                             : RenderLanes<Bytes, false, 0>(accumulator, first, end, frames, fill);
        } else if (pass.Channels == 1) {
            pass.FromSilence ? RenderLanes<Bytes, true, 1>(accumulator, first, end, frames, fill)
                             : RenderLanes<Bytes, false, 1>(accumulator, first, end, frames, fill);
        } else {
            pass.FromSilence ? RenderLanes<Bytes, true, 2>(accumulator, first, end, frames, fill)
                             : RenderLanes<Bytes, false, 2>(accumulator, first, end, frames, fill);
        }
    }

    template <std::int64_t Bytes, bool FromSilence, int Channels>
    [[gnu::always_inline]] void RenderLanes(std::uint8_t* accumulator, std::int64_t first,
                                            std::int64_t end, std::uint8_t* frames, Lane fill) {
        constexpr std::int64_t perVector = Bytes / static_cast<std::int64_t>(sizeof(Lane));
        constexpr std::int64_t frameSize =
            static_cast<std::int64_t>(sizeof(Lane)) * (Channels == 0 ? 1 : Channels);
        // Locals, because the lanes written could alias the members as far as the compiler knows.
        std::int64_t frame = FFrame;
        std::int64_t start = FStart;
        std::int64_t groupEnd = FStart + FLength;
        const Lane* table = FTable;
        const bool crossing = FCrossing;
        while (frame < end) {
            if (frame >= groupEnd) {
                NextGroup();
                start = FStart;
                groupEnd = FStart + FLength;
                table = FTable;
                continue;
            }
            std::uint8_t* lanes =
                accumulator + (frame - first) * static_cast<std::int64_t>(sizeof(Lane));
            std::uint8_t* at = Channels == 0 ? nullptr : frames + (frame - first) * frameSize;
            std::int64_t count = std::min(groupEnd, end) - frame;
            if (crossing) {
                const std::int64_t toAligned = (perVector - frame % perVector) % perVector;
                if (toAligned == 0) {
                    const std::int64_t vectors = (count + perVector - 1) / perVector;
                    CombineVectorsOf<Lane, Bytes, FromSilence, Channels>(
                        lanes, table + (frame - start), vectors, at, fill);
                    frame += vectors * perVector;
                    continue;
                }
                count = std::min(count, toAligned);
            }
            if constexpr (!FromSilence && Channels == 0) {
                AddLanes(lanes, table + (frame - start), count);
            } else {
                CombineLanes<Lane, FromSilence, Channels>(lanes, table + (frame - start), count, at,
                                                          fill);
            }
            frame += count;
        }
        FFrame = frame;
    }

    void NextGroup() {
        FStart += FLength;
        if (FNext == BatchSize) {
            PeriodLengths(FT, FFirstUncomputed, FLengths.data(), BatchSize);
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
    static constexpr int BatchSize = MaxBatch;
    std::array<std::int64_t, BatchSize> FLengths{}; // of the periods that come next
    int FNext = BatchSize;                          // place of the next period in FLengths
    std::int64_t FFirstUncomputed = 1;              // number of the period after FLengths
    std::int64_t FStart = 0;                        // first frame of the current group
    std::int64_t FLength = 0;                       // of the current group
    std::int64_t FFrame = 0;                        // the next frame to add
};

template <typename Lane> class NoiseVoice final : public Voice {
  public:
    NoiseVoice(const PartialShape& shape, std::uint32_t state)
        : FLow(shape.Low),
          FRange(static_cast<std::uint32_t>(static_cast<std::int64_t>(shape.Span + 1.0L))) {
        FNoise.State = state;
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

    void Render(std::uint8_t* accumulator, std::int64_t first, std::int64_t end) override {
        RenderPass(accumulator, first, end, VoicePass{});
    }

    void RenderPass(std::uint8_t* accumulator, std::int64_t first, std::int64_t end,
                    const VoicePass& pass) override {
        if (FExact) {
            RenderAs<true>(accumulator, first, end, pass);
        } else {
            RenderAs<false>(accumulator, first, end, pass);
        }
    }

  private:
    template <bool Exact>
    void RenderAs(std::uint8_t* accumulator, std::int64_t first, std::int64_t end,
                  const VoicePass& pass) {
        const auto fill = static_cast<Lane>(pass.Fill);
        std::uint8_t* frames = pass.Frames;
        if (frames == nullptr) {
            pass.FromSilence ? RenderFrames<Exact, true, 0>(accumulator, first, end, frames, fill)
                             : RenderFrames<Exact, false, 0>(accumulator, first, end, frames, fill);
        } else if (pass.Channels == 1) {
            pass.FromSilence ? RenderFrames<Exact, true, 1>(accumulator, first, end, frames, fill)
                             : RenderFrames<Exact, false, 1>(accumulator, first, end, frames, fill);
        } else {
            pass.FromSilence ? RenderFrames<Exact, true, 2>(accumulator, first, end, frames, fill)
                             : RenderFrames<Exact, false, 2>(accumulator, first, end, frames, fill);
        }
    }

    template <bool Exact, bool FromSilence, int Channels>
    void RenderFrames(std::uint8_t* accumulator, std::int64_t first, std::int64_t end,
                      std::uint8_t* frames, Lane fill) {
        constexpr std::int64_t frameSize =
            static_cast<std::int64_t>(sizeof(Lane)) * (Channels == 0 ? 1 : Channels);
        constexpr std::int64_t threshold = sizeof(Lane) == 2 ? 0 : -128;
        // Locals, because the lanes written could alias the members as far as the compiler knows.
        NoiseGenerator noise = FNoise;
        const std::uint32_t range = FRange;
        const std::int64_t whole = FWhole;
        const std::int64_t roundsUp = FRoundsUp;
        const double low = FLow;
        std::uint8_t* lane =
            accumulator + (FFrame - first) * static_cast<std::int64_t>(sizeof(Lane));
        std::uint8_t* at = Channels == 0 ? nullptr : frames + (FFrame - first) * frameSize;
        for (std::int64_t frame = FFrame; frame < end;
             ++frame, lane += sizeof(Lane), at += Channels == 0 ? 0 : frameSize) {
            const std::uint32_t d = noise.Draw(range);
            Lane add;
            if constexpr (Exact) {
                const std::int64_t z = d + whole;
                const std::int64_t below = (z - threshold) >> 63; // all ones where z < threshold
                add = static_cast<Lane>(static_cast<std::uint64_t>(z + (roundsUp & below)));
            } else {
                add = Contribution<Lane>(static_cast<long double>(d) + low);
            }
            CombineLane<Lane, FromSilence, Channels>(lane, add, at, fill);
        }
        FFrame = std::max(FFrame, end);
        FNoise = noise;
    }

    NoiseGenerator FNoise;
    double FLow;
    std::uint32_t FRange;
    std::int64_t FWhole = 0;
    std::int64_t FRoundsUp = 0;
    bool FExact = false;
    std::int64_t FFrame = 0;
};

bool IsNoise(TTGWave wave) {
    return wave != tgSine && wave != tgSquare && wave != tgTriangle && wave != tgSawtooth;
}

// The noise generator after count more draws: the map g -> g * a + c applied count times,
// composed by squaring.
void SkipNoise(NoiseGenerator& noise, std::uint64_t count) {
    std::uint32_t a = 134775813u;
    std::uint32_t c = 1u;
    std::uint32_t totalA = 1u;
    std::uint32_t totalC = 0u;
    for (; count != 0; count >>= 1) {
        if ((count & 1) != 0) {
            totalA = totalA * a;
            totalC = totalC * a + c;
        }
        c = c * a + c;
        a = a * a;
    }
    noise.State = noise.State * totalA + totalC;
}

template <typename Lane>
std::unique_ptr<Voice> MakeVoiceOf(const Partial& partial, const PartialShape& shape,
                                   std::int64_t frames, NoiseGenerator& noise) {
    if (IsNoise(partial.Wave)) {
        auto voice = std::make_unique<NoiseVoice<Lane>>(shape, noise.State);
        SkipNoise(noise, static_cast<std::uint64_t>(frames));
        return voice;
    }
    return std::make_unique<PeriodicVoice<Lane>>(partial.Wave, shape, frames);
}

} // namespace

std::unique_ptr<Voice> MakeVoice(const Partial& partial, const SampleFormat& format,
                                 std::int64_t frames, NoiseGenerator& noise) {
    const PartialShape shape = ShapePartial(partial, format);
    return format.Bits16 ? MakeVoiceOf<Lane16>(partial, shape, frames, noise)
                         : MakeVoiceOf<Lane8>(partial, shape, frames, noise);
}

namespace {

// Joins the periodic voices of one lane width among voices that stopped at the same frame; the
// others go one by one after them. Sums wrap, so the order of the voices does not matter.
template <typename Lane>
bool RenderTogetherAs(const std::vector<std::unique_ptr<Voice>>& voices, std::uint8_t* accumulator,
                      std::int64_t first, std::int64_t end, const VoicePass& pass) {
    PeriodicVoice<Lane>* joined[PartialCount];
    Voice* alone[PartialCount];
    int joinedCount = 0;
    int aloneCount = 0;
    for (const std::unique_ptr<Voice>& voice : voices) {
        // Only periodic voices have a joined lane width.
        auto* periodic = voice->JoinedLaneBytes() == static_cast<int>(sizeof(Lane))
                             ? static_cast<PeriodicVoice<Lane>*>(voice.get())
                             : nullptr;
        if (periodic != nullptr &&
            (joinedCount == 0 || periodic->NextFrame() == joined[0]->NextFrame())) {
            joined[joinedCount++] = periodic;
        } else {
            alone[aloneCount++] = voice.get();
        }
    }
    if (joinedCount == 0) {
        return false;
    }
    VoicePass joinedPass = pass;
    if (aloneCount != 0) {
        joinedPass.Frames = nullptr;
    }
    PeriodicVoice<Lane>::RenderJoined(joined, joinedCount, accumulator, first, end, joinedPass);
    for (int v = 0; v < aloneCount; ++v) {
        VoicePass alonePass;
        if (v == aloneCount - 1) {
            alonePass.Frames = pass.Frames;
            alonePass.Channels = pass.Channels;
        }
        alone[v]->RenderPass(accumulator, first, end, alonePass);
    }
    return true;
}

} // namespace

void RenderTogether(const std::vector<std::unique_ptr<Voice>>& voices, std::uint8_t* accumulator,
                    std::int64_t first, std::int64_t end, const VoicePass& pass) {
    if (voices.size() <= static_cast<std::size_t>(PartialCount) &&
        (RenderTogetherAs<Lane16>(voices, accumulator, first, end, pass) ||
         RenderTogetherAs<Lane8>(voices, accumulator, first, end, pass))) {
        return;
    }
    if (voices.empty()) {
        return;
    }
    const std::size_t last = voices.size() - 1;
    for (std::size_t v = 0; v <= last; ++v) {
        VoicePass one = v == 0 ? pass : VoicePass{};
        one.Frames = v == last ? pass.Frames : nullptr;
        one.Channels = pass.Channels;
        voices[v]->RenderPass(accumulator, first, end, one);
    }
}

} // namespace tonegen
