/*
 * Copies a probe's settings, through its getters and its public table fields, into a fresh Build,
 * so that the reference image starts from the same input as the tone's own.
 */
#pragma once
// What the Reference variant needs to build the image that a TToneGen's settings make.

#include "Reference.h"
#include "ToneGenProbe.h"

inline tonegen::reference::Build ReferenceBuildOf(const TToneGenProbe& tone, bool envelope) {
    tonegen::reference::Build build;
    build.Resolution = tone.Resolution();
    build.Quality = tone.Quality();
    build.Stereo = tone.Stereo();
    build.Duration = tone.Duration();
    build.Tone.Frequency = tone.Frequency();
    build.Tone.Waveform = tone.Waveform();
    build.Tone.AMAmplitudes = tone.FAMAmplitudes;
    build.Tone.AMWaveforms = tone.FAMWaveforms;
    build.Tone.AMFrequencies = tone.FAMFrequencies;
    build.Tone.AMUseMultiplier = tone.AMUseMultiplier();
    // The caller decides this one; the shape below is copied either way.
    build.Envelope = envelope;
    build.Shape = {tone.Attack(), tone.Hold(), tone.Decay(), tone.Sustain(), tone.Release()};
    return build;
}
