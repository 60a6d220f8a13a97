#pragma once
// The voices that synthesis renders: one per sounding partial. Internal to the tone generator;
// Synthesis.h is the interface.
//
// All channels of a frame are equal, so a voice renders one lane per frame (a 16-bit word or a
// byte, whatever the resolution says) into an accumulator that holds a block of frames; the
// caller spreads the block over the channels. Sums wrap, so each lane simply grows by the
// partial's contribution modulo its width.

#include <cstdint>
#include <memory>

#include "Synthesis.h"

namespace tonegen {

// How far past the end of a block a voice may write: up to one vector of lanes, so that a voice
// need not go lane by lane at block ends. The accumulator has this many lanes of room, and their
// sums belong to the start of the next block.
inline constexpr std::int64_t VoiceOverrun = 32;

class Voice {
  public:
    virtual ~Voice() = default;
    // Adds the voice's lanes from where its previous call stopped up to frame end, or up to
    // VoiceOverrun lanes further, into the lanes at accumulator, whose first lane is frame
    // first. Returns nothing; the voice remembers how far it got.
    virtual void Render(std::uint8_t* accumulator, std::int64_t first, std::int64_t end) = 0;
};

// The voice of a sounding partial of a tone of frames frames. A noise voice starts from noise,
// which then moves on by the frames' draws, as the next partial needs it. Throws as
// ShapePartial does.
std::unique_ptr<Voice> MakeVoice(const Partial& partial, const SampleFormat& format,
                                 std::int64_t frames, NoiseGenerator& noise);

} // namespace tonegen
