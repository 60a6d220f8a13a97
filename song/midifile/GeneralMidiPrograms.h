#pragma once
// The instruments of General MIDI's 128 programs, as a file's program change names them.

#include <cstdint>
#include <string_view>

// The name of program (0..127, General MIDI's number less one): "Acoustic Grand Piano" for 0,
// "Gunshot" for 127; empty for a byte over 127.
std::string_view GeneralMidiProgramName(std::uint8_t program);
