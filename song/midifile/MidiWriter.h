#pragma once
// Writing a Standard MIDI File: the header chunk and one track chunk per track, every event
// with its status byte (no running status), delta times as variable-length numbers.

#include "MidiFile.h"

#include <cstdint>
#include <vector>

// The bytes of file. Raises std::invalid_argument when an event stands before the one ahead of
// it, past the track's EndTick, or further from it than a delta time can say (0x0FFFFFFF
// ticks), or when a value does not fit its field (a channel over 15, a data byte over 127).
std::vector<std::uint8_t> MidiFileBytes(const TMidiFile& file);
