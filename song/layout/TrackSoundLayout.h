#pragma once
// A track's note played through a component, for whoever plays a track's notes through one (the
// editor's previews).

#include "TrackSound.h"

#include <cstdint>

class TToneGen;

// Plays step value note for ms ms in sound through toneGen: the tone NoteTone gives, applied
// with ApplyTone and played as PlayTone plays it. The rest of its settings stay.
void PlayNote(TToneGen& toneGen, const TrackSound& sound, std::uint8_t note, std::int16_t ms);
