#pragma once
// A tone given to a component: the one way a ToneSpec, the tone that the song's rules build for a
// note, reaches a TToneGen, so that what the component plays is what the song renders.

#include "ToneSamples.h"

class TToneGen;

// Parameters in PascalCase, as the component's interface spells them (tonegen/Tonegen.h).
// NOLINTBEGIN(readability-identifier-naming)

// Gives ToneGen the tone Spec through its setters: frequency, duration, waveform, the eight AM
// levels (entered as they stand, as SetAMParameter does), AMUseMultiplier, resolution, quality and
// stereo, and the envelope's five values where the tone has an envelope. The rest of its settings
// stay, the envelope's values of a plain tone among them.
void ApplyTone(TToneGen& ToneGen, const tonegen::ToneSpec& Spec);

// Applies the tone, then plays it as PlayADSR does where it has an envelope, else as Play does.
void PlayTone(TToneGen& ToneGen, const tonegen::ToneSpec& Spec);

// NOLINTEND(readability-identifier-naming)
