#pragma once
// The render loop of a voice whose lanes come from tables, one for each group of consecutive
// frames: a group's table holds its lanes and, behind them, VoiceOverrun lanes of what follows,
// so that a vector may run across the end of a group or of a block; only the lanes up to the
// first aligned frame go one by one.

#include <algorithm>
#include <cstdint>

#include "Kernels.h"
#include "LaneVectors.h"
#include "Voice.h"

namespace tonegen {

// The frames start .. end - 1 and the table of their lanes.
template <typename Lane> struct TableGroup {
    std::int64_t Start = 0;
    std::int64_t End = 0;
    const Lane* Table = nullptr;
};

// Adds the lanes of frames frame .. end (or up to a vector further) into the accumulator, whose
// first lane is frame first, combining as FromSilence and Channels say; next() gives the group
// after the current one. Returns the frame where the walk stopped. Crossing says whether the
// tables run on far enough for vectors to cross group ends (groups of at least VoiceOverrun
// frames); otherwise each group's lanes go exactly.
template <typename Lane, std::int64_t Bytes, bool FromSilence, int Channels, typename Next>
[[gnu::always_inline]] inline std::int64_t
WalkGroups(std::uint8_t* accumulator, std::int64_t first, std::int64_t end, std::uint8_t* frames,
           Lane fill, std::int64_t frame, TableGroup<Lane> group, bool crossing, Next&& next) {
    constexpr std::int64_t perVector = Bytes / static_cast<std::int64_t>(sizeof(Lane));
    constexpr std::int64_t frameSize =
        static_cast<std::int64_t>(sizeof(Lane)) * (Channels == 0 ? 1 : Channels);
    while (frame < end) {
        if (frame >= group.End) {
            group = next();
            continue;
        }
        std::uint8_t* lanes =
            accumulator + (frame - first) * static_cast<std::int64_t>(sizeof(Lane));
        std::uint8_t* at = Channels == 0 ? nullptr : frames + (frame - first) * frameSize;
        const Lane* add = group.Table + (frame - group.Start);
        std::int64_t count = std::min(group.End, end) - frame;
        if (crossing) {
            const std::int64_t toAligned = (perVector - frame % perVector) % perVector;
            if (toAligned == 0) {
                const std::int64_t vectors = (count + perVector - 1) / perVector;
                kernels::CombineVectorsOf<Lane, Bytes, FromSilence, Channels>(lanes, add, vectors,
                                                                              at, fill);
                frame += vectors * perVector;
                continue;
            }
            count = std::min(count, toAligned);
        }
        if constexpr (!FromSilence && Channels == 0) {
            kernels::AddLanes(lanes, add, count);
        } else {
            kernels::CombineLanes<Lane, FromSilence, Channels>(lanes, add, count, at, fill);
        }
        frame += count;
    }
    return frame;
}

// Calls render.template operator()<FromSilence, Channels>() for the combination pass asks for.
template <typename Render>
[[gnu::always_inline]] inline void ForPass(const VoicePass& pass, Render&& render) {
    if (pass.Frames == nullptr) {
        pass.FromSilence ? render.template operator()<true, 0>()
                         : render.template operator()<false, 0>();
    } else if (pass.Channels == 1) {
        pass.FromSilence ? render.template operator()<true, 1>()
                         : render.template operator()<false, 1>();
    } else {
        pass.FromSilence ? render.template operator()<true, 2>()
                         : render.template operator()<false, 2>();
    }
}

// A voice that walks groups of table lanes. Derived gives CurrentGroup(), NextGroupOfTables()
// (which moves on and returns the new current group) and Crossing() (see WalkGroups).
template <typename Derived, typename Lane> class TableVoice : public Voice {
  public:
    explicit TableVoice(const Kernels& kernels) : FKernels(&kernels) {}

    void Render(std::uint8_t* accumulator, std::int64_t first, std::int64_t end,
                const VoicePass& pass) override {
        if (FKernels->WideVectors()) {
            RenderWide(accumulator, first, end, pass);
        } else {
            RenderAs<16>(accumulator, first, end, pass);
        }
    }

    std::int64_t NextFrame() const { return FFrame; }

  protected:
    const Kernels* FKernels;
    std::int64_t FFrame = 0; // the next frame to add

  private:
    [[gnu::target("avx2")]] void RenderWide(std::uint8_t* accumulator, std::int64_t first,
                                            std::int64_t end, const VoicePass& pass) {
        RenderAs<32>(accumulator, first, end, pass);
    }

    template <std::int64_t Bytes>
    [[gnu::always_inline]] void RenderAs(std::uint8_t* accumulator, std::int64_t first,
                                         std::int64_t end, const VoicePass& pass) {
        auto& self = static_cast<Derived&>(*this);
        const auto fill = static_cast<Lane>(pass.Fill);
        ForPass(pass, [&]<bool FromSilence, int Channels>() {
            FFrame = WalkGroups<Lane, Bytes, FromSilence, Channels>(
                accumulator, first, end, pass.Frames, fill, FFrame, self.CurrentGroup(),
                self.Crossing(), [&self] { return self.NextGroupOfTables(); });
        });
    }
};

} // namespace tonegen
