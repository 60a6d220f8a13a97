/*
 * Loads a tone specification into a TToneGen through its setters and then plays it, with the
 * presence of an envelope choosing PlayADSR over Play.
 */
#include "ToneSpecLayout.h"

#include "Tonegen.h"

void ApplyTone(TToneGen& toneGen, const tonegen::ToneSpec& tone) {
    toneGen.SetFrequency(tone.Tone.Frequency);
    toneGen.SetDuration(tone.Duration);
    toneGen.SetWaveform(tone.Tone.Waveform);
    // A tone without an envelope leaves the generator's earlier envelope settings in place;
    // PlayTone then calls Play, which builds the image without applying them.
    if (tone.Envelope) {
        toneGen.SetAttack(tone.Envelope->Attack);
        toneGen.SetHold(tone.Envelope->Hold);
        toneGen.SetDecay(tone.Envelope->Decay);
        toneGen.SetSustain(tone.Envelope->Sustain);
        toneGen.SetRelease(tone.Envelope->Release);
    }
    for (std::size_t k = 0; k < TGAMLevelCount; ++k) {
        toneGen.SetAMParameter(static_cast<TTGAMLevel>(k), tone.Tone.AMFrequencies[k],
                               tone.Tone.AMAmplitudes[k], tone.Tone.AMWaveforms[k]);
    }
    toneGen.SetAMMultiplier(tone.Tone.AMUseMultiplier);
    toneGen.SetResolution(tone.Resolution);
    toneGen.SetQuality(tone.Quality);
    toneGen.SetStereo(tone.Stereo);
}

void PlayTone(TToneGen& toneGen, const tonegen::ToneSpec& tone) {
    ApplyTone(toneGen, tone);
    if (tone.Envelope) {
        toneGen.PlayADSR();
    } else {
        toneGen.Play();
    }
}
