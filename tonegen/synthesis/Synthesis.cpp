#include "Synthesis.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "Exceptions.h"
#include "Kernels.h"
#include "LaneVectors.h"
#include "Partials.h"
#include "PeriodRule.h"
#include "Voice.h"
#include "WholeRepeat.h"

// The partials are rendered together block by block: each block's lanes stay in the cache while
// every partial adds to them, and the data is written once, a whole frame at a time. Each noise
// partial starts from the state the partials before it leave, which is known in advance because
// a sounding noise partial draws exactly one value per frame.

namespace tonegen {

static_assert(std::endian::native == std::endian::little,
              "16-bit lanes are written to the data as host integers");

namespace {

// Frames of a block: all voices render one block before the next, so the block's lanes stay in
// the first-level cache while the partials add up.
constexpr std::int64_t BlockFrames = 8192;

// Renders voices over all frames from silence, block by block. Where a block ends on a multiple
// of VoiceOverrun frames no voice runs past it, so the next block starts with no sums in it and
// its first voice can start the lanes, and the last voice can write the frames; only a last block
// that ends elsewhere goes through the accumulator. A shaped tone goes through it too, so that
// each block is shaped as lanes, one per frame, while it is in the first-level cache, and the
// shaper writes its frames. Frames are written with ordinary stores: a fresh image's pages come
// from the kernel just zeroed and still in the cache, and a rebuilt one is in it anyway, where
// stores past the cache measured slower.
template <typename Lane>
void RenderVoices(std::uint8_t* data, std::int64_t frames, const SampleFormat& format,
                  const std::vector<std::unique_ptr<Voice>>& voices, const BlockShaper& shape) {
    const std::int64_t frameSize = format.FrameSize();
    if (voices.empty()) {
        std::memset(data, format.FillByte(), static_cast<std::size_t>(frames * frameSize));
        return;
    }
    alignas(64) Lane lanes[BlockFrames + VoiceOverrun];
    std::fill(std::begin(lanes), std::end(lanes), static_cast<Lane>(format.FillByte()));
    auto* accumulator = reinterpret_cast<std::uint8_t*>(lanes);
    VoicePass start;
    start.FromSilence = true;
    start.Fill = format.FillByte();
    for (std::int64_t first = 0; first < frames; first += BlockFrames) {
        const std::int64_t end = std::min(first + BlockFrames, frames);
        const bool direct = !shape && end % VoiceOverrun == 0;
        VoicePass pass = start;
        if (direct) {
            pass.Frames = data + first * frameSize;
            pass.Channels = format.Channels();
        }
        RenderTogether(voices, accumulator, first, end, pass);
        if (shape) {
            shape(accumulator, first, end, data + first * frameSize, format.Stereo);
        } else if (!direct) {
            kernels::StoreFrames(lanes, end - first, data + first * frameSize, format.Stereo);
        }
    }
}

} // namespace

void SynthesizeTone(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                    const ToneParameters& tone, const BlockShaper& shape, Variant variant) {
    const Kernels& kernels = KernelsFor(variant);
    const std::int64_t frames = FramesWritten(size, format);
    std::vector<Partial> sounding;
    std::exception_ptr failure;
    try {
        for (int index = 0; index < PartialCount; ++index) {
            const Partial partial = MakePartial(tone, index);
            if (partial.Sounds()) {
                ShapePartial(partial, format); // throws where the partial cannot be built
                sounding.push_back(partial);
            }
        }
    } catch (const platform::Exception&) {
        // The partials before the one that cannot be built are still added, as they would be
        // one after the other.
        failure = std::current_exception();
    }
    std::vector<std::unique_ptr<Voice>> voices;
    if (!failure) {
        if (std::unique_ptr<Voice> whole = MakeWholeRepeat(sounding, format, frames, kernels)) {
            voices.push_back(std::move(whole));
        }
    }
    if (voices.empty()) {
        NoiseGenerator noise;
        for (const Partial& partial : sounding) {
            voices.push_back(MakeVoice(partial, format, frames, noise, kernels));
        }
    }
    const BlockShaper& shaper = failure ? BlockShaper{} : shape;
    if (format.Bits16) {
        RenderVoices<std::uint16_t>(data, frames, format, voices, shaper);
    } else {
        RenderVoices<std::uint8_t>(data, frames, format, voices, shaper);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace tonegen
