/*
 * Turns a tone's parameters into sample bytes by picking one of two paths from the variant's
 * kernels. The literal path fills the data with silence, synthesizes all of it and then shapes it;
 * the other hands synthesis a shaper that works on finished blocks. MakeToneSamples only adds the
 * buffer around WriteToneSamples.
 */
#include "ToneSamples.h"

#include <cstring>

#include "Envelope.h"
#include "Kernels.h"
#include "Reference.h"
#include "Synthesis.h"

namespace tonegen {

SampleFormat FormatOf(const ToneSpec& spec) {
    return MakeSampleFormat(spec.Resolution, spec.Quality, spec.Stereo);
}

std::int32_t SampleBytes(const ToneSpec& spec) {
    return SampleDataSize(FormatOf(spec), spec.Duration);
}

std::vector<std::uint8_t> MakeToneSamples(const ToneSpec& spec, Variant variant) {
    const SampleFormat format = FormatOf(spec);
    const std::int32_t n = SampleDataSize(format, spec.Duration);
    // A count of 0 or less gives an empty result, though the buffer still has its tail for writes
    // past the end.
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::vector<std::uint8_t> data(size + TGTailSize, format.FillByte());
    WriteToneSamples(data.data(), n, format, spec.Tone, spec.Envelope ? &*spec.Envelope : nullptr,
                     variant);
    data.resize(size);
    return data;
}

void WriteToneSamples(std::uint8_t* data, std::int32_t n, const SampleFormat& format,
                      const ToneParameters& tone, const EnvelopeParameters* envelope,
                      Variant variant) {
    if (KernelsFor(variant).LiteralRules) {
        // The literal rules add into silence.
        std::memset(data, format.FillByte(), static_cast<std::size_t>(n > 0 ? n : 0));
        // The envelope scales the finished sum, so it has to follow all partials; if synthesis
        // throws, the data stays unshaped.
        reference::SynthesizeTone(data, n, format, tone);
        if (envelope != nullptr) {
            reference::ApplyEnvelope(data, n, format, *envelope);
        }
        return;
    }
    // The envelope is applied block by block as synthesis finishes them, which gives the bytes
    // ApplyEnvelope would give the finished data without a second pass over all of it.
    SynthesizeTone(data, n, format, tone,
                   envelope != nullptr ? EnvelopeShaper(*envelope, n, format, variant)
                                       : BlockShaper{},
                   variant);
}

// Works on what the data holds now, so a second call shapes already shaped samples again.
void ApplyToneEnvelope(std::uint8_t* data, std::int32_t n, const SampleFormat& format,
                       const EnvelopeParameters& envelope, Variant variant) {
    if (KernelsFor(variant).LiteralRules) {
        reference::ApplyEnvelope(data, n, format, envelope);
    } else {
        ApplyEnvelope(data, n, format, envelope, variant);
    }
}

} // namespace tonegen
