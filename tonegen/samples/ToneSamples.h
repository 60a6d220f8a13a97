#pragma once
// A tone's samples from its parameters alone: the face of synthesis for whoever wants the sound
// of a tone without a component, a sound output or a device volume (the song, qmv-render). The
// component's image is the WAV header, these samples and the tail, and the component builds it
// through WriteToneSamples below, so that both give the same bytes.

#include <cstdint>
#include <optional>
#include <vector>

#include "SampleFormat.h"
#include "ToneParameters.h"
#include "ToneTypes.h"
#include "Variant.h"

namespace tonegen {

// Everything that shapes a tone's bytes. The values are taken as they stand: the component's
// setters clamp (Frequency 20..20000, Duration 10..32767 ms, percentages 0..100), this does not.
struct ToneSpec {
    ToneParameters Tone;         // main frequency and waveform, the eight AM levels
    std::int16_t Duration = 100; // ms
    TTGResolution Resolution = tg16Bit;
    TTGQuality Quality = tgHiQ;
    TTGBool Stereo = tgFalse;
    std::optional<EnvelopeParameters> Envelope; // the ADSR envelope, or a plain tone

    bool operator==(const ToneSpec&) const = default;
};

SampleFormat FormatOf(const ToneSpec& spec);

// The bytes of sample data the tone has: its image's data chunk.
std::int32_t SampleBytes(const ToneSpec& spec);

// The tone's sample data, SampleBytes(spec) of them, as the variant makes them (every variant
// gives the same bytes). Throws platform::EZeroDivide for a triangle level whose half period is 0
// samples and platform::EInvalidOp for a level frequency with no 64-bit integer form.
std::vector<std::uint8_t> MakeToneSamples(const ToneSpec& spec, Variant variant = ActiveVariant());

// Writes the n bytes of sample data at data, shaped by envelope where it is not null. A last
// frame that straddles the end is written whole, so the TGTailSize bytes behind data + n must be
// there and hold silence. Throws as MakeToneSamples does, with the data partly written.
void WriteToneSamples(std::uint8_t* data, std::int32_t n, const SampleFormat& format,
                      const ToneParameters& tone, const EnvelopeParameters* envelope,
                      Variant variant);

// Applies envelope in place to the n bytes of sample data at data (and the frame after them), as
// the variant does it.
void ApplyToneEnvelope(std::uint8_t* data, std::int32_t n, const SampleFormat& format,
                       const EnvelopeParameters& envelope, Variant variant);

} // namespace tonegen
