#pragma once
// The voices that synthesis renders: one per sounding partial.
//
// All channels of a frame are equal, so a voice renders one lane per frame (a 16-bit word or a
// byte, whatever the resolution says) into an accumulator that holds a block of frames; the
// caller spreads the block over the channels. Sums wrap, so each lane simply grows by the
// partial's contribution modulo its width.

#include <cstdint>
#include <memory>
#include <vector>

#include "Kernels.h"
#include "NoiseGenerator.h"
#include "SampleFormat.h"
#include "ToneParameters.h"

namespace tonegen {

// How far past the end of a block a voice may write: up to one vector of lanes, so that a voice
// need not go lane by lane at block ends. The accumulator has this many lanes of room, and their
// sums belong to the start of the next block.
inline constexpr std::int64_t VoiceOverrun = 32;

// How a voice combines its lanes with the block. The first voice of a block that no voice has
// run into can start the lanes from silence itself, which saves filling them; the last voice of
// a block whose end is a multiple of VoiceOverrun frames (where no voice runs past the end) can
// write the finished frames to the data, which saves a pass over the block.
struct VoicePass {
    bool FromSilence = false;       // lanes start as fill instead of the accumulator's
    std::uint16_t Fill = 0;         // the lane value of silence
    std::uint8_t* Frames = nullptr; // where frame first goes, or null to keep the accumulator's
    int Channels = 1;               // lanes per frame written to Frames
};

class Voice {
  public:
    virtual ~Voice() = default;
    // Adds the voice's lanes from where its previous call stopped up to frame end, or up to
    // VoiceOverrun lanes further, into the lanes at accumulator, whose first lane is frame
    // first, combining as pass says. The voice remembers how far it got.
    virtual void Render(std::uint8_t* accumulator, std::int64_t first, std::int64_t end,
                        const VoicePass& pass) = 0;
    // The lane width in bytes of a voice that can go through blocks together with the others of
    // that width, or 0.
    virtual int JoinedLaneBytes() const { return 0; }
};

// The voice of a sounding partial of a tone of frames frames, on the given kernels. A noise
// voice starts from noise, which then moves on by the frames' draws, as the next partial needs
// it. Throws as ShapePartial does.
std::unique_ptr<Voice> MakeVoice(const Partial& partial, const SampleFormat& format,
                                 std::int64_t frames, NoiseGenerator& noise,
                                 const Kernels& kernels);

// Renders voices over a block as each one's Render in turn would, the first taking pass's start
// and the last its frames, where all of them stopped at the same frame; several voices add into
// the block in one pass over it.
void RenderTogether(const std::vector<std::unique_ptr<Voice>>& voices, std::uint8_t* accumulator,
                    std::int64_t first, std::int64_t end, const VoicePass& pass);

} // namespace tonegen
