/*
 * Copies a generator's settings into the reference build's input, so both can make the same image.
 */
#pragma once
// What the Reference variant needs to build the image that a TToneGen's settings make.

#include "Reference.h"
#include "ToneGenProbe.h"

inline tonegen::reference::Build ReferenceBuildOf(const TToneGenProbe& Tone, bool Envelope) {
    tonegen::reference::Build Build;
    Build.Resolution = Tone.Resolution();
    Build.Quality = Tone.Quality();
    Build.Stereo = Tone.Stereo();
    Build.Duration = Tone.Duration();
    Build.Tone.Frequency = Tone.Frequency();
    Build.Tone.Waveform = Tone.Waveform();
    // Protected in TToneGen, which is why the parameter is a probe.
    Build.Tone.AMAmplitudes = Tone.FAMAmplitudes;
    Build.Tone.AMWaveforms = Tone.FAMWaveforms;
    Build.Tone.AMFrequencies = Tone.FAMFrequencies;
    Build.Tone.AMUseMultiplier = Tone.AMUseMultiplier();
    Build.Envelope = Envelope;
    // Filled by position: attack, hold, decay, sustain, release.
    Build.Shape = {Tone.Attack(), Tone.Hold(), Tone.Decay(), Tone.Sustain(), Tone.Release()};
    return Build;
}
