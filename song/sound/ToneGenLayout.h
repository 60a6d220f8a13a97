#pragma once
// The window's tone generator: its stored settings (a plain square wave, played synchronously,
// with no envelope and no audible AM level, which is the sound TrackSound{}), and the one rule
// that turns a track's sound and a note into the tone it builds, for the preview, Play Song, the
// render and the MIDI programs alike.

#include "ToneSamples.h"
#include "TrackSound.h"

#include <cstdint>
#include <vector>

class TToneGen;

// The stored 100-byte form of the generator's AM level table: that of TrackSound{}.
std::vector<std::uint8_t> ToneGen1AMArrayData();

// What the window's generator builds when it plays step value note for ms ms in sound: 16-bit
// mono samples at 96 000 frames a second, the sound's waveform and AM level table, and its
// envelope where the sound has one. The frequency (that of the note, 0 for a value without one)
// and the length are held as the generator's setters hold them (MinFrequency..MaxFrequency Hz,
// MinDuration..MaxDuration ms).
tonegen::ToneSpec NoteTone(const TrackSound& sound, std::uint8_t note, std::int16_t ms);

// Applies the stored settings to toneGen as a stored layout is applied: through the setters in
// the order of the properties, in the loading state, the AM level table last. For whoever holds
// the component (the editor): it is in the target song_layout, apart from the song's sound.
void ApplyToneGen1Layout(TToneGen& toneGen);
