#include "SynthesisVoices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

// Within one partial every period restarts at phase 0 with the same constants, so what a frame
// adds depends only on its index within the period. A periodic voice therefore computes one
// period of lanes once and adds it into the accumulator period after period; the period
// boundaries still come from the rule n * T - trunc((n - 1) * T), product by product. Noise is
// drawn frame by frame.

namespace tonegen {

namespace {

// The lengths of periods n .. n + count - 1 by the period rule: trunc(n * T - trunc((n - 1) *
// T)), both products in extended precision. In batches and in two passes, so that no
// conversion waits for the one before it.
constexpr int MaxBatch = 64;

[[gnu::always_inline]] inline void PeriodLengthsOf(long double t, std::int64_t n,
                                                   std::int64_t* lengths, int count) {
    std::int64_t truncated[MaxBatch + 1];
    for (int i = 0; i <= count; ++i) {
        truncated[i] = static_cast<std::int64_t>(static_cast<long double>(n - 1 + i) * t);
    }
    for (int i = 0; i < count; ++i) {
        const long double product = static_cast<long double>(n + i) * t;
        lengths[i] = static_cast<std::int64_t>(product - static_cast<long double>(truncated[i]));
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

// How many periods a periodic voice takes at a time: each group of periods costs a little
// bookkeeping, so short periods go in groups, as long as the group's tables stay small. A group
// size divides the batch of period lengths.
int PeriodsPerGroup(std::int64_t whole) {
    if (whole < 256) {
        return 4;
    }
    return whole < 1024 ? 2 : 1;
}

// A sine, square, triangle or sawtooth, taken a group of periods at a time. Periods last trunc(T)
// or trunc(T) + 1 frames, so a group of G periods has one of 2^G patterns of lengths, and each
// has a table: the lanes of the group's periods, and behind them VoiceOverrun lanes of the next
// period's start, so a vector may run across the end of a group or of a block; only the lanes up
// to the first aligned frame go one by one. Periods shorter than the overrun are added exactly.
template <typename Lane> class PeriodicVoice final : public Voice {
  public:
    PeriodicVoice(TTGWave wave, const PartialShape& shape, std::int64_t frames)
        : FWave(wave), FShape(shape), FT(shape.T), FWhole(static_cast<std::int64_t>(shape.T)),
          FGroup(PeriodsPerGroup(FWhole)) {
        FValues = PeriodValues(wave, shape, std::min(FWhole + 1, frames));
        FCrossing = FWhole >= VoiceOverrun;
        FTables.resize(std::size_t{1} << FGroup);
        for (std::size_t pattern = 0; pattern < FTables.size(); ++pattern) {
            std::array<std::int64_t, 4> lengths{};
            for (int i = 0; i < FGroup; ++i) {
                lengths[static_cast<std::size_t>(i)] =
                    FWhole + static_cast<std::int64_t>((pattern >> (FGroup - 1 - i)) & 1);
            }
            Tabulate(FTables[pattern], lengths.data());
        }
    }

    void Render(std::uint8_t* accumulator, std::int64_t first, std::int64_t end) override {
        if (CpuExtensionsInUse()) {
            RenderWide(accumulator, first, end);
        } else {
            RenderLanes<16>(accumulator, first, end);
        }
    }

  private:
    [[gnu::target("avx2")]] void RenderWide(std::uint8_t* accumulator, std::int64_t first,
                                            std::int64_t end) {
        RenderLanes<32>(accumulator, first, end);
    }

    template <std::int64_t Bytes>
    [[gnu::always_inline]] void RenderLanes(std::uint8_t* accumulator, std::int64_t first,
                                            std::int64_t end) {
        constexpr std::int64_t perVector = Bytes / static_cast<std::int64_t>(sizeof(Lane));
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
            std::int64_t count = std::min(groupEnd, end) - frame;
            if (crossing) {
                const std::int64_t toAligned = (perVector - frame % perVector) % perVector;
                if (toAligned == 0) {
                    const std::int64_t vectors = (count + perVector - 1) / perVector;
                    AddVectorsOf<Lane, Bytes>(lanes, table + (frame - start), vectors);
                    frame += vectors * perVector;
                    continue;
                }
                count = std::min(count, toAligned);
            }
            AddLanes(lanes, table + (frame - start), count);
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
        FLength = 0;
        std::size_t pattern = 0;
        bool usual = true;
        for (int i = 0; i < FGroup; ++i) {
            const std::int64_t longer = lengths[i] - FWhole;
            usual = usual && (longer == 0 || longer == 1);
            pattern = (pattern << 1) | static_cast<std::size_t>(longer & 1);
            FLength += lengths[i];
        }
        if (usual) {
            FTable = FTables[pattern].data();
        } else {
            // Period lengths are trunc(T) or trunc(T) + 1; any other is built when it comes.
            FValues = PeriodValues(FWave, FShape, *std::max_element(lengths, lengths + FGroup));
            Tabulate(FOther, lengths);
            FTable = FOther.data();
        }
    }

    // The lanes of the group's periods of the given lengths, then the start of the next period,
    // as far as there are values. Where the tone ends inside its first period, zeros stand in
    // for the lanes past its end.
    void Tabulate(std::vector<Lane>& table, const std::int64_t* lengths) {
        table.clear();
        const auto add = [&](std::int64_t count) {
            for (std::int64_t j = 0; j < count; ++j) {
                table.push_back(j < static_cast<std::int64_t>(FValues.size())
                                    ? Contribution<Lane>(FValues[static_cast<std::size_t>(j)])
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
    std::vector<std::vector<Lane>> FTables; // by pattern, the first period in the highest bit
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
        if (FExact) {
            RenderFrames<true>(accumulator, first, end);
        } else {
            RenderFrames<false>(accumulator, first, end);
        }
    }

  private:
    template <bool Exact>
    void RenderFrames(std::uint8_t* accumulator, std::int64_t first, std::int64_t end) {
        constexpr std::int64_t threshold = sizeof(Lane) == 2 ? 0 : -128;
        // Locals, because the lanes written could alias the members as far as the compiler knows.
        NoiseGenerator noise = FNoise;
        const std::uint32_t range = FRange;
        const std::int64_t whole = FWhole;
        const std::int64_t roundsUp = FRoundsUp;
        const double low = FLow;
        std::uint8_t* lane =
            accumulator + (FFrame - first) * static_cast<std::int64_t>(sizeof(Lane));
        for (std::int64_t frame = FFrame; frame < end; ++frame, lane += sizeof(Lane)) {
            const std::uint32_t d = noise.Draw(range);
            Lane add;
            if constexpr (Exact) {
                const std::int64_t z = d + whole;
                const std::int64_t below = (z - threshold) >> 63; // all ones where z < threshold
                add = static_cast<Lane>(static_cast<std::uint64_t>(z + (roundsUp & below)));
            } else {
                add = Contribution<Lane>(static_cast<long double>(d) + low);
            }
            Lane sum;
            std::memcpy(&sum, lane, sizeof sum);
            sum = static_cast<Lane>(sum + add);
            std::memcpy(lane, &sum, sizeof sum);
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

} // namespace tonegen
