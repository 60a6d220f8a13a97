// The envelope applied: each phase of the plan over the frames of a block or of the whole data,
// through the scalar or the vector ramps as the variant's kernels say.

#include "Envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EnvelopeRamp.h"
#include "EnvelopeVectors.h"
#include "Kernels.h"

namespace tonegen {

namespace {

using envelope::BitLength;
using envelope::DoubleLimit;
using envelope::FrameAccess;
using envelope::FrameOutput;
using envelope::Ramp;
using envelope::RampScalar;
using envelope::RampWide;
using envelope::SignificantBits;

// The frames of a phase within a window of frames.
struct PhaseWindow {
    std::int64_t Begin = 0;
    std::int64_t End = 0; // Begin where the phase has no frame in the window
};

// Applies phase to those of its frames that lie in frames from .. to - 1, where frames points
// at frame from, and returns them. The paths chosen for the products depend on the whole phase,
// so a phase gives the same bytes whichever windows it is applied through. Mono lanes may go on
// to output, which is then at frame begin, and moves on past the phase's frames.
template <typename Lane, int Channels>
PhaseWindow ApplyPhase(std::uint8_t* frames, std::int64_t from, std::int64_t to,
                       const EnvelopePhase& phase, std::int64_t last, bool wide,
                       FrameOutput& output) {
    using Access = FrameAccess<Lane, Channels>;
    if (!phase.Runs || phase.First > last) {
        return {};
    }
    const std::int64_t count = std::min(phase.Length, last - phase.First) + 1;
    const std::int64_t begin = std::max(phase.First, from);
    const std::int64_t end = std::min(phase.First + count, to);
    if (begin >= end) {
        return {};
    }
    std::uint8_t* frame = frames + (begin - from) * Access::Size;
    const std::int64_t n = end - begin;
    if (phase.Curve == EnvelopeCurve::Hold) {
        if constexpr (Channels > 1) {
            for (std::int64_t k = 0; k < n; ++k, frame += Access::Size) {
                Access::Write(frame, Access::Read(frame));
            }
        }
        output.Store<Lane>(frame, n);
        return {begin, end};
    }
    Ramp ramp;
    ramp.M = phase.Multiplier;
    switch (phase.Curve) {
    case EnvelopeCurve::Attack:
    case EnvelopeCurve::Decay:
        ramp.Step = 1;
        break;
    case EnvelopeCurve::Release:
        ramp.First = phase.Length;
        ramp.Step = -1;
        break;
    default:
        ramp.First = 1;
        break;
    }
    const double largestC = static_cast<double>(
        std::max(std::abs(ramp.First), std::abs(ramp.First + ramp.Step * (count - 1))));
    const double largestW = sizeof(Lane) == 2 ? 32768 : 128;
    ramp.Exact = SignificantBits(ramp.M) + BitLength(largestC * largestW) <= 53;
    const bool doubles = largestC * largestW * std::fabs(ramp.M) <= DoubleLimit;
    const bool keep = phase.Curve == EnvelopeCurve::Decay;
    // A sustain of 0 to 100 % keeps c * m within 0 and 1, give or take m's rounding, and so every
    // result within the lane's range, which the vectors' packs rely on (a gain of -1 takes the
    // lowest sample one past the highest, which wraps).
    const bool withinLanes = ramp.M >= 0 && largestC * ramp.M <= 1 + 0x1p-30;
    // The window's first frame is frame begin - First of the phase.
    ramp.First += ramp.Step * (begin - phase.First);
    if (doubles && wide && withinLanes) {
        // Writing the frames while the products are worked out overlaps the two; a pass of its
        // own over the block took a quarter of a shaped build.
        if constexpr (sizeof(Lane) == 2 && Channels == 1) {
            if (output.Frames != nullptr) {
                if (output.Stereo) {
                    keep ? RampWide<Lane, Channels, true, 2>(frame, n, ramp, output)
                         : RampWide<Lane, Channels, false, 2>(frame, n, ramp, output);
                } else {
                    keep ? RampWide<Lane, Channels, true, 1>(frame, n, ramp, output)
                         : RampWide<Lane, Channels, false, 1>(frame, n, ramp, output);
                }
                return {begin, end};
            }
        }
        keep ? RampWide<Lane, Channels, true, 0>(frame, n, ramp, output)
             : RampWide<Lane, Channels, false, 0>(frame, n, ramp, output);
    } else {
        keep ? RampScalar<Lane, Channels, true>(frame, n, ramp, doubles)
             : RampScalar<Lane, Channels, false>(frame, n, ramp, doubles);
    }
    output.Store<Lane>(frame, n);
    return {begin, end};
}

// Applies the phases to frames from .. to - 1 (none past last), where frames points at frame
// from. Mono lanes may go on to output (at frame from), all of them to frame end: those of no
// phase unchanged.
template <typename Lane, int Channels>
void ApplyPhases(std::uint8_t* frames, std::int64_t from, std::int64_t to,
                 const std::array<EnvelopePhase, 5>& phases, std::int64_t last, bool wide,
                 FrameOutput output = {}, std::int64_t end = 0) {
    using Access = FrameAccess<Lane, Channels>;
    std::int64_t written = from;
    for (const EnvelopePhase& phase : phases) {
        if (output.Frames != nullptr) {
            // Phases run one after another, so the frames before this one's are done.
            const std::int64_t begin = std::clamp(phase.First, written, to);
            if (phase.Runs && begin > written) {
                output.Store<Lane>(frames + (written - from) * Access::Size, begin - written);
                written = begin;
            }
        }
        const PhaseWindow window =
            ApplyPhase<Lane, Channels>(frames, from, to, phase, last, wide, output);
        if (window.End > window.Begin) {
            written = window.End;
        }
    }
    output.Store<Lane>(frames + (written - from) * Access::Size, end - written);
}

} // namespace

void ApplyEnvelope(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                   const EnvelopeParameters& envelope, Variant variant) {
    // The vector ramps where the variant's kernels have 32-byte vectors.
    const bool wide = KernelsFor(variant).WideVectors();
    const int frameSize = format.FrameSize();
    const std::int64_t last = size / frameSize; // the frame just past the whole frames
    const auto phases = PlanEnvelope(envelope, size, frameSize);
    const std::int64_t to = last + 1;
    if (format.Bits16) {
        format.Stereo ? ApplyPhases<std::uint16_t, 2>(data, 0, to, phases, last, wide)
                      : ApplyPhases<std::uint16_t, 1>(data, 0, to, phases, last, wide);
    } else {
        format.Stereo ? ApplyPhases<std::uint8_t, 2>(data, 0, to, phases, last, wide)
                      : ApplyPhases<std::uint8_t, 1>(data, 0, to, phases, last, wide);
    }
}

BlockShaper EnvelopeShaper(const EnvelopeParameters& envelope, std::int32_t size,
                           const SampleFormat& format, Variant variant) {
    // The vector ramps where the variant's kernels have 32-byte vectors.
    const bool wide = KernelsFor(variant).WideVectors();
    const std::int64_t last = size / format.FrameSize();
    const auto phases = PlanEnvelope(envelope, size, format.FrameSize());
    const bool bits16 = format.Bits16;
    return [phases, last, bits16, wide](std::uint8_t* lanes, std::int64_t from, std::int64_t to,
                                        std::uint8_t* frames, bool stereo) {
        const std::int64_t shaped = std::min(to, last + 1);
        const FrameOutput output{frames, stereo};
        bits16 ? ApplyPhases<std::uint16_t, 1>(lanes, from, shaped, phases, last, wide, output, to)
               : ApplyPhases<std::uint8_t, 1>(lanes, from, shaped, phases, last, wide, output, to);
    };
}

} // namespace tonegen
