/*
 * Copies a tone description into a TToneGen through its setters and, for playing, picks the
 * enveloped or the plain build. Volumes, Async and Loop stay as the component had them.
 */
#include "ApplyTone.h"

#include "Tonegen.h"

void ApplyTone(TToneGen& ToneGen, const tonegen::ToneSpec& Spec) {
    ToneGen.SetFrequency(Spec.Tone.Frequency);
    ToneGen.SetDuration(Spec.Duration);
    ToneGen.SetWaveform(Spec.Tone.Waveform);
    // Without an envelope the component keeps its earlier ADSR values, which Play does not apply.
    if (Spec.Envelope) {
        ToneGen.SetAttack(Spec.Envelope->Attack);
        ToneGen.SetHold(Spec.Envelope->Hold);
        ToneGen.SetDecay(Spec.Envelope->Decay);
        ToneGen.SetSustain(Spec.Envelope->Sustain);
        ToneGen.SetRelease(Spec.Envelope->Release);
    }
    for (std::size_t K = 0; K < TGAMLevelCount; ++K) {
        // Stores the amplitude unclamped and leaves the copies behind the AM properties as they
        // were.
        ToneGen.SetAMParameter(static_cast<TTGAMLevel>(K), Spec.Tone.AMFrequencies[K],
                               Spec.Tone.AMAmplitudes[K], Spec.Tone.AMWaveforms[K]);
    }
    ToneGen.SetAMMultiplier(Spec.Tone.AMUseMultiplier);
    ToneGen.SetResolution(Spec.Resolution);
    ToneGen.SetQuality(Spec.Quality);
    ToneGen.SetStereo(Spec.Stereo);
}

void PlayTone(TToneGen& ToneGen, const tonegen::ToneSpec& Spec) {
    ApplyTone(ToneGen, Spec);
    if (Spec.Envelope) {
        ToneGen.PlayADSR();
    } else {
        ToneGen.Play();
    }
}
