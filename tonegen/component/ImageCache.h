#pragma once
// Recently built small images, so that a note built again (the editor sounds the same few dozen
// notes over and over) is a copy instead of a synthesis. Keyed by everything that shapes an
// image's bytes; shared by every instance and safe from any thread.

#include <cstddef>
#include <cstdint>

#include "SampleFormat.h"
#include "ToneParameters.h"
#include "Variant.h"

namespace tonegen {

struct ImageKey {
    SampleFormat Format;
    std::int32_t Size = 0; // bytes of the whole image
    ToneParameters Tone;
    bool Envelope = false;
    EnvelopeParameters Shape; // only when Envelope
    Variant BuiltBy = Variant::Scalar;
};

// Images up to this size are kept.
inline constexpr std::size_t CachedImageBytes = 64 * 1024;

// Copies the image of Key into Image (Key.Size bytes) and returns true, or returns false when
// none is kept.
bool FindCachedImage(const ImageKey& Key, std::uint8_t* Image);

// Keeps a copy of the image of Key, when it is small enough, in place of the least recently
// used one.
void KeepCachedImage(const ImageKey& Key, const std::uint8_t* Image);

// Forgets every kept image.
void ClearImageCache();

} // namespace tonegen
