#pragma once
// The scalar part of the envelope: the rule by which a phase scales a frame, carried out frame by
// frame, and the frames it reads and writes. The vector part (EnvelopeVectors.h) gives the same
// results four and eight frames at a time.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "LaneVectors.h"

namespace tonegen::envelope {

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
    std::int64_t First = 0;
    std::int64_t Step = 0;
    double M = 0;
    bool Exact = false;
};

inline constexpr double Margin = 0x1p-30;
inline constexpr double DoubleLimit = 0x1p20; // |c * w * m| up to which q's error stays below 2^-32

inline std::int64_t ScaleExtended(std::int64_t product, double m) {
    return static_cast<std::int64_t>(static_cast<long double>(product) * m);
}

inline int SignificantBits(double m) {
    int exponent;
    const double mantissa = std::frexp(std::fabs(m), &exponent); // in [0.5, 1)
    auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    return bits == 0 ? 0 : 53 - std::countr_zero(bits);
}

inline int BitLength(double x) {
    return x < 1 ? 0 : std::ilogb(x) + 1;
}

// Frames of Channels lanes; a frame is read by its first lane and written to all of them.
template <typename Lane, int Channels> struct FrameAccess {
    static constexpr std::int64_t Size = Channels * static_cast<std::int64_t>(sizeof(Lane));
    static std::int64_t Read(const std::uint8_t* frame) {
        Lane lane;
        std::memcpy(&lane, frame, sizeof lane);
        if constexpr (sizeof(Lane) == 2) {
            return static_cast<std::int16_t>(lane);
        } else {
            return static_cast<std::int64_t>(lane) - 128;
        }
    }
    static void Write(std::uint8_t* frame, std::int64_t w) {
        const auto lane = static_cast<Lane>(sizeof(Lane) == 2 ? w : w + 128);
        for (int c = 0; c < Channels; ++c) {
            std::memcpy(frame + c * static_cast<int>(sizeof lane), &lane, sizeof lane);
        }
    }
};

// Where the shaped lanes of a block of mono lanes go: on to frames of one or two channels, the
// first of them at Frames, or back into the lanes where Frames is null.
struct FrameOutput {
    std::uint8_t* Frames = nullptr;
    bool Stereo = false;

    // The frames of count lanes from lanes, first moving the output on to the frame after them.
    template <typename Lane> void Store(const std::uint8_t* lanes, std::int64_t count) {
        if (Frames != nullptr && count > 0) {
            kernels::StoreFrames(reinterpret_cast<const Lane*>(lanes), count, Frames, Stereo);
            Frames += count * static_cast<std::int64_t>(sizeof(Lane)) * (Stereo ? 2 : 1);
        }
    }
};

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
            const double fraction = std::fabs(q - static_cast<double>(scaled));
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
void RampScalar(std::uint8_t* frame, std::int64_t count, const Ramp& ramp, bool doubles) {
    if (doubles) {
        RampFrames<Lane, Channels, Keep, true>(frame, 0, count, ramp);
    } else {
        RampFrames<Lane, Channels, Keep, false>(frame, 0, count, ramp);
    }
}

} // namespace tonegen::envelope
