#pragma once
// The stored settings of the window's tone generator: a plain square wave, played
// synchronously, with no envelope and no audible AM level.

#include "Tonegen.h"

#include <cstdint>
#include <vector>

// The stored 100-byte form of the generator's AM level table: every amplitude 0, levels 1..4
// square and 5..8 sine, frequencies 0.5 .. 4.0.
std::vector<std::uint8_t> ToneGen1AMArrayData();

// Applies the stored settings to toneGen as a stored layout is applied: through the setters in
// the order of the properties, in the loading state, the AM level table last.
void ApplyToneGen1Layout(TToneGen& toneGen);
