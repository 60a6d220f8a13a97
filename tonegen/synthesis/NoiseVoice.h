#pragma once
// The voice of a noise partial: one draw of the build's generator per frame.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Arithmetic.h"
#include "LaneVectors.h"
#include "NoiseGenerator.h"
#include "PeriodRule.h"
#include "Voice.h"

namespace tonegen {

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

    void Render(std::uint8_t* accumulator, std::int64_t first, std::int64_t end,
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
            kernels::CombineLane<Lane, FromSilence, Channels>(lane, add, at, fill);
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

} // namespace tonegen
