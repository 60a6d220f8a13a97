#pragma once
// The ".snd" song file: section "Patterns" of an INI file, one key per track ("pattern_0" Front
// .. "pattern_3" Right), each value a quoted list of the tone length text and the track's step
// values up to and including its first end mark, at most 250 steps. These functions hold the
// file's rules without any window, so that anything can drive them.

#include "IniFile.h"
#include "SongStore.h"
#include "TrackSound.h"

#include <cstdint>
#include <functional>
#include <string>

// What the grid shows for a step value: the note name for 0..41 ("0" for a rest), and the
// decimal value for anything else ("255" for an end mark; 42..254 come only from hand-made
// files).
std::string StepText(std::uint8_t value);

// The key of a track in section "Patterns".
std::string PatternKey(int track);

// The rules of the file's tracks, below the song value's writer (Song.h).
// Writes the four tracks of patterns, each with toneLength as its first field, in track order,
// then whatever alsoWrite writes through ini, with one replace of the file. A save that fails
// raises platform::EIniFileException and leaves the file as it was.
void SaveSong(platform::TIniFile& ini, const TSongPatterns& patterns, const std::string& toneLength,
              const std::function<void(platform::TIniFile& ini)>& alsoWrite = {});
// The same, with the tracks' sounds in their sections (TrackSoundFile.h) before alsoWrite's: a
// song whose tracks all have the window's generator's sound writes what the plain save writes.
void SaveSong(platform::TIniFile& ini, const TSongPatterns& patterns, const std::string& toneLength,
              const TrackSounds& sounds,
              const std::function<void(platform::TIniFile& ini)>& alsoWrite = {});

// Receives the text of the grid cell (column, row) of each step that a load stores.
using TCellWriter = std::function<void(int ACol, int ARow, const std::string& text)>;

// The rules of the file's tracks, below the song value's reader (Song.h), which reads into a new
// song and is what everything else uses.
// Reads the four tracks of ini into patterns, one after another, handing the grid text of
// every stored step to writeCell, and returns the tone length of "pattern_3" (its low 16 bits).
// A track's reading ends after its end mark, after its last field, or after 250 fields; the
// steps after that keep what they held. A field that is not an integer (a missing key gives an
// empty tone length) raises platform::EConvertError and leaves every step stored before it;
// readingTrack and readingValue, when given, then hold the track whose key was being read and
// the place of the field in its value (1 for the tone length, 2 for step 0 ...).
std::uint16_t LoadSong(const platform::TIniFile& ini, TSongPatterns& patterns,
                       const TCellWriter& writeCell, int* readingTrack = nullptr,
                       int* readingValue = nullptr);
