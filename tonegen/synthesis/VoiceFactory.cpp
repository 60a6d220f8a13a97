// The choice of a voice for a partial.

#include <memory>

#include "NoiseVoice.h"
#include "PeriodicVoice.h"
#include "Voice.h"

namespace tonegen {

namespace {

template <typename Lane>
std::unique_ptr<Voice> MakeVoiceOf(const Partial& partial, const PartialShape& shape,
                                   std::int64_t frames, NoiseGenerator& noise,
                                   const Kernels& kernels) {
    // A noise voice is given the generator's state as it stands, and only then is the generator
    // moved on by frames draws. In the other order this voice would start frames draws too late.
    if (IsNoise(partial.Wave)) {
        auto voice = std::make_unique<NoiseVoice<Lane>>(shape, noise.State, kernels);
        SkipNoise(noise, static_cast<std::uint64_t>(frames));
        return voice;
    }
    // A periodic voice leaves noise untouched, so periodic partials between two noise partials do
    // not shift the second one's start.
    return std::make_unique<PeriodicVoice<Lane>>(partial.Wave, shape, frames, kernels);
}

} // namespace

std::unique_ptr<Voice> MakeVoice(const Partial& partial, const SampleFormat& format,
                                 std::int64_t frames, NoiseGenerator& noise,
                                 const Kernels& kernels) {
    // This can throw, and it does so before noise has moved.
    const PartialShape shape = ShapePartial(partial, format);
    return format.Bits16 ? MakeVoiceOf<std::uint16_t>(partial, shape, frames, noise, kernels)
                         : MakeVoiceOf<std::uint8_t>(partial, shape, frames, noise, kernels);
}

} // namespace tonegen
