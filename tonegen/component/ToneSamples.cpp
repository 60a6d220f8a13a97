#include "ToneSamples.h"

#include <cstring>

#include "Envelope.h"
#include "Reference.h"
#include "Synthesis.h"

namespace tonegen {

void WriteToneSamples(std::uint8_t* data, std::int32_t n, const SampleFormat& format,
                      const ToneParameters& tone, const EnvelopeParameters* envelope,
                      Variant variant) {
    if (variant == Variant::Reference) {
        // The literal rules add into silence.
        std::memset(data, format.FillByte(), static_cast<std::size_t>(n > 0 ? n : 0));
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

} // namespace tonegen
