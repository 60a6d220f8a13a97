#pragma once
// The General MIDI program that stands for a track's sound in a MIDI file: the instrument nearest
// its waveform. Programs are the bytes of a program change (0..127, General MIDI's number less
// one):
//
//   waveform   program                  byte
//   square     81 "Lead 1 (square)"     80   (the window's generator's own sound)
//   sine       80 "Ocarina"             79   (a pure, hollow tone)
//   triangle   74 "Flute"               73   (soft, with odd partials falling fast)
//   sawtooth   82 "Lead 2 (sawtooth)"   81
//   noise      123 "Seashore"           122  (unpitched noise)
//
// The envelope and the AM levels do not change the choice.

#include "TrackSound.h"

#include <array>
#include <cstdint>

std::uint8_t MidiProgram(TTGWave wave);

// The program of each track's sound, in track order.
std::array<std::uint8_t, TrackCount> MidiPrograms(const TrackSounds& sounds);
