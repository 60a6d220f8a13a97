/*
 * Translates a track's sound and a note into the specification from which the synthesis builds
 * samples. Frequency, length and envelope pass through the limits on the way, while waveforms and
 * AM levels are copied as they are.
 */
#include "ToneGenLayout.h"

#include "NoteTable.h"
#include "ToneLimits.h"

std::vector<std::uint8_t> ToneGen1AMArrayData() {
    return AMArrayData(TrackSound{}.AMLevels);
}

tonegen::ToneSpec NoteTone(const TrackSound& sound, std::uint8_t note, std::int16_t ms) {
    tonegen::ToneSpec spec;
    spec.Tone.Frequency = tonegen::LimitFrequency(StepFrequency(note));
    spec.Tone.Waveform = sound.Waveform;
    for (std::size_t k = 0; k < TGAMLevelCount; ++k) {
        // One AM level is spread over three arrays, so index k must mean the same level in each.
        spec.Tone.AMAmplitudes[k] = sound.AMLevels[k].Amplitude;
        spec.Tone.AMWaveforms[k] = sound.AMLevels[k].Waveform;
        spec.Tone.AMFrequencies[k] = sound.AMLevels[k].Frequency;
    }
    spec.Tone.AMUseMultiplier = sound.AMUseMultiplier ? tgTrue : tgFalse;
    spec.Duration = tonegen::LimitDuration(ms);
    spec.Resolution = tg16Bit;
    spec.Quality = tgHiQ;
    spec.Stereo = tgFalse;
    // With the envelope off, the sound's Attack to Release values are ignored and spec.Envelope
    // stays as it was constructed.
    if (sound.Envelope) {
        // As the generator's setters hold them.
        spec.Envelope =
            tonegen::EnvelopeParameters{.Attack = tonegen::LimitPercentage(sound.Attack),
                                        .Hold = tonegen::LimitPercentage(sound.Hold),
                                        .Decay = tonegen::LimitPercentage(sound.Decay),
                                        .Sustain = tonegen::LimitPercentage(sound.Sustain),
                                        .Release = tonegen::LimitPercentage(sound.Release)};
    }
    return spec;
}
