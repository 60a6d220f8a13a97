/*
 * Renders the samples of a sound's notes and keeps the tables of the sounds asked for most
 * recently. SoundImages looks a sound up by value and, when it is not kept, has BuildNoteImages
 * render a table indexed by step value. Tables are shared and constant, so one that drops off the
 * list lives on while a caller holds it.
 */
#include "NoteImages.h"

#include "SampleFormat.h"
#include "ToneSamples.h"

#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

// Sounds kept at once: four tracks, and as many again edited or loaded since.
constexpr std::size_t KeptSounds = 8;

} // namespace

std::vector<std::int16_t> BuildNoteSamples(const TrackSound& sound, std::uint8_t note) {
    if (note == RestStep || note >= NoteCount)
        throw std::invalid_argument("a step value without a note has no samples");
    const tonegen::SampleFormat format = tonegen::MakeSampleFormat(tg16Bit, tgHiQ, tgFalse);
    const std::int32_t n = tonegen::SampleDataSize(format, 100);
    tonegen::ToneParameters tone;
    tone.Frequency = LimitValue(20, 20000, NoteFrequencies[note]);
    tone.Waveform = sound.Waveform;
    for (std::size_t k = 0; k < TGAMLevelCount; ++k) {
        tone.AMAmplitudes[k] = sound.AMLevels[k].Amplitude;
        tone.AMWaveforms[k] = sound.AMLevels[k].Waveform;
        tone.AMFrequencies[k] = sound.AMLevels[k].Frequency;
    }
    tone.AMUseMultiplier = sound.AMUseMultiplier ? tgTrue : tgFalse;
    const tonegen::EnvelopeParameters shape{.Attack = sound.Attack,
                                            .Hold = sound.Hold,
                                            .Decay = sound.Decay,
                                            .Sustain = sound.Sustain,
                                            .Release = sound.Release};
    // The synthesis writes whole vectors into the bytes behind the data, as into an image's tail.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(n) + TGTailSize, format.FillByte());
    tonegen::WriteToneSamples(data.data(), n, format, tone, sound.Envelope ? &shape : nullptr,
                              tonegen::ActiveVariant());
    std::vector<std::int16_t> samples(StepFrames);
    // Takes only the first StepFrames samples, so the rendered data has to be at least that long.
    std::memcpy(samples.data(), data.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

NoteImageTable BuildNoteImages(const TrackSound& sound) {
    NoteImageTable images;
    images[RestStep].assign(StepFrames, 0);
    // Starting at 1 relies on RestStep being 0, since BuildNoteSamples throws for a rest.
    for (int note = 1; note < NoteCount; ++note)
        images[static_cast<std::size_t>(note)] =
            BuildNoteSamples(sound, static_cast<std::uint8_t>(note));
    return images;
}

std::shared_ptr<const NoteImageTable> SoundImages(const TrackSound& sound) {
    static std::mutex lock;
    // Most recently asked for first.
    static std::list<std::pair<TrackSound, std::shared_ptr<const NoteImageTable>>> kept;
    // Held through the rendering too: a second caller asking for the same sound waits and then
    // finds it kept, rather than rendering it again.
    const std::lock_guard<std::mutex> guard(lock);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->first == sound) {
            // Relinks the entry at the front without copying it, so the back stays the one longest
            // unasked for.
            kept.splice(kept.begin(), kept, it);
            return kept.front().second;
        }
    // Rendered before the list is touched, so an exception leaves the kept sounds as they were.
    auto images = std::make_shared<const NoteImageTable>(BuildNoteImages(sound));
    kept.emplace_front(sound, images);
    if (kept.size() > KeptSounds)
        kept.pop_back();
    return images;
}

const NoteImageTable& NoteImages() {
    // Holds a share of its own, so the reference returned stays valid after the list has dropped
    // the default sound.
    static const std::shared_ptr<const NoteImageTable> images = SoundImages(TrackSound{});
    return *images;
}
