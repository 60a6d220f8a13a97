/*
 * Copies a sound into a component, setter by setter. The Envelope flag is not passed on, so a
 * caller that plays notes has to consult it separately.
 */
#include "TrackSoundLayout.h"

#include "Tonegen.h"

void ApplyTrackSound(TToneGen& toneGen, const TrackSound& sound) {
    toneGen.SetWaveform(sound.Waveform);
    toneGen.SetAttack(sound.Attack);
    toneGen.SetHold(sound.Hold);
    toneGen.SetDecay(sound.Decay);
    toneGen.SetSustain(sound.Sustain);
    toneGen.SetRelease(sound.Release);
    for (int k = 0; k < TGAMLevelCount; ++k) {
        const AMLevelSound& level = sound.AMLevels[static_cast<std::size_t>(k)];
        // The setter takes the frequency before the amplitude, unlike the field order of
        // AMLevelSound.
        toneGen.SetAMParameter(static_cast<TTGAMLevel>(k), level.Frequency, level.Amplitude,
                               level.Waveform);
    }
    toneGen.SetAMMultiplier(sound.AMUseMultiplier ? tgTrue : tgFalse);
}
