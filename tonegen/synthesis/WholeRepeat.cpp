#include "WholeRepeat.h"

#include <algorithm>
#include <numeric>

#include "GroupWalk.h"
#include "PeriodRule.h"

namespace tonegen {

namespace {

// The longest repeat worth a table: its lanes stay in the second-level cache.
constexpr std::int64_t MaxRepeatFrames = std::int64_t{1} << 16;
// The shortest: a repeat is copied at least this many frames at a time.
constexpr std::int64_t MinRepeatFrames = 1024;

// Where partial's ideal repeat is r frames: the first frame from which its lanes repeat every r
// frames by the period rule, or -1 when they do not over frames frames.
std::int64_t RepeatStart(const PartialShape& shape, std::int64_t periods, std::int64_t r,
                         std::int64_t frames) {
    const long double t = shape.T;
    // trunc(p) is m * r where p lies in [m * r, m * r + 1), and one less where it lies in
    // [m * r - 1, m * r): comparisons, which cost far less than an x87 conversion each.
    bool early = false;
    for (std::int64_t m = 1; (m - 1) * r <= frames; ++m) {
        const long double product = static_cast<long double>(m * periods) * t;
        const auto ideal = static_cast<long double>(m * r);
        const bool below = product < ideal;
        if (below ? !(product >= ideal - 1) : !(product < ideal + 1)) {
            return -1;
        }
        if (m == 1) {
            early = below;
        } else if (below != early) {
            return -1;
        }
    }
    // One early from the first whole repeat on: the first period is one frame shorter than
    // the first period of every later repeat, and from its end on the lanes repeat.
    return early ? static_cast<std::int64_t>(shape.T) : 0;
}

// Lanes of frames 0 .. start + repeat - 1, then the repeat's first VoiceOverrun lanes again;
// frames from start on repeat every repeat frames.
template <typename Lane> class RepeatVoice final : public TableVoice<RepeatVoice<Lane>, Lane> {
    using Base = TableVoice<RepeatVoice<Lane>, Lane>;
    friend Base;

  public:
    RepeatVoice(std::vector<Lane> table, std::int64_t start, std::int64_t repeat,
                const Kernels& kernels)
        : Base(kernels), FTable(std::move(table)), FStart(start),
          FRepeat(repeat), FGroup{0, start + repeat, FTable.data()} {}

  private:
    TableGroup<Lane> CurrentGroup() const { return FGroup; }
    TableGroup<Lane> NextGroupOfTables() {
        FGroup = {FGroup.End, FGroup.End + FRepeat, FTable.data() + FStart};
        return FGroup;
    }
    static bool Crossing() { return true; }

    std::vector<Lane> FTable;
    std::int64_t FStart;
    std::int64_t FRepeat;
    TableGroup<Lane> FGroup;
};

template <typename Lane>
std::unique_ptr<Voice> RepeatOf(const std::vector<Partial>& partials, const SampleFormat& format,
                                std::int64_t start, std::int64_t repeat, const Kernels& kernels) {
    const std::int64_t length = start + repeat;
    std::vector<std::unique_ptr<Voice>> voices;
    NoiseGenerator unused;
    for (const Partial& partial : partials) {
        voices.push_back(MakeVoice(partial, format, length, unused, kernels));
    }
    // The voices may run a vector past the end; those lanes are the repeat's start again.
    std::vector<Lane> table(static_cast<std::size_t>(length + 2 * VoiceOverrun));
    VoicePass pass;
    pass.FromSilence = true;
    pass.Fill = 0;
    RenderTogether(voices, reinterpret_cast<std::uint8_t*>(table.data()), 0, length, pass);
    table.resize(static_cast<std::size_t>(length + VoiceOverrun));
    std::copy_n(table.begin() + start, VoiceOverrun, table.begin() + length);
    return std::make_unique<RepeatVoice<Lane>>(std::move(table), start, repeat, kernels);
}

} // namespace

std::unique_ptr<Voice> MakeWholeRepeat(const std::vector<Partial>& partials,
                                       const SampleFormat& format, std::int64_t frames,
                                       const Kernels& kernels) {
    if (partials.empty()) {
        return nullptr;
    }
    std::int64_t repeat = 1;
    std::int64_t start = 0;
    for (const Partial& partial : partials) {
        if (IsNoise(partial.Wave)) {
            return nullptr;
        }
        const std::int64_t g = std::gcd<std::int64_t>(format.Rate, partial.Frequency);
        const std::int64_t r = format.Rate / g;
        repeat = std::lcm(repeat, r);
        if (repeat > MaxRepeatFrames) {
            return nullptr;
        }
        const std::int64_t from =
            RepeatStart(ShapePartial(partial, format), partial.Frequency / g, r, frames);
        if (from < 0) {
            return nullptr;
        }
        start = std::max(start, from);
    }
    repeat *= (MinRepeatFrames + repeat - 1) / repeat;
    if (2 * (start + repeat) > frames) {
        return nullptr;
    }
    return format.Bits16 ? RepeatOf<std::uint16_t>(partials, format, start, repeat, kernels)
                         : RepeatOf<std::uint8_t>(partials, format, start, repeat, kernels);
}

} // namespace tonegen
