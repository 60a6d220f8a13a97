#pragma once
// The stored settings of the window's tone generator: a plain square wave, played
// synchronously, with no envelope and no audible AM level; and the tone they give a note.

#include "ToneSamples.h"

#include <cstdint>
#include <vector>

class TToneGen;

// The stored 100-byte form of the generator's AM level table: every amplitude 0, levels 1..4
// square and 5..8 sine, frequencies 0.5 .. 4.0.
std::vector<std::uint8_t> ToneGen1AMArrayData();

// What the window's generator, so set, builds when it plays a tone of frequency Hz for duration
// ms: 16-bit mono samples at 96 000 frames a second, no envelope.
tonegen::ToneSpec ToneGen1Tone(std::int16_t frequency, std::int16_t duration);

// Applies the stored settings to toneGen as a stored layout is applied: through the setters in
// the order of the properties, in the loading state, the AM level table last. For whoever holds
// the component (the editor): it is in the target song_layout, apart from the song's sound.
void ApplyToneGen1Layout(TToneGen& toneGen);
