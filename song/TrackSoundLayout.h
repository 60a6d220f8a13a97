#pragma once
// A track's sound given to a component, for whoever plays a track's notes through one (the
// editor's previews).

#include "TrackSound.h"

class TToneGen;

// Gives toneGen the sound through its setters: waveform, envelope values, AM level table and
// AMUseMultiplier. The rest of its settings stay.
void ApplyTrackSound(TToneGen& toneGen, const TrackSound& sound);
