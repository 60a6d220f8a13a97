#pragma once
// The tracks' sounds in the ".snd" file: a section for each track whose sound is not the
// window's generator's ("Sound Front", "Sound Rear", "Sound Left", "Sound Right"), with the
// keys Waveform (a name), Envelope (0 or 1), Attack, Hold, Decay, Sustain, Release (0..100),
// AMUseMultiplier (0 or 1) and AMArrayData (the table's stored form as 200 hexadecimal digits).
// Readers that know only section "Patterns" pass over these sections.

#include "IniFile.h"
#include "TrackSound.h"

#include <string>
#include <vector>

// The section of track (0..3).
std::string SoundSection(int track);

// A value of a sound section that could not be read, and so left the key at the window's
// generator's value.
struct SoundProblem {
    int Track = 0;
    std::string Key;
    std::string Value;

    bool operator==(const SoundProblem&) const = default;
};

struct LoadedSounds {
    TrackSounds Sounds{};
    std::vector<SoundProblem> Problems;
};

// Reads the four sections. A missing section or key keeps the window's generator's value, a
// number out of range is clamped as the generator's setters clamp it, and a value that cannot
// be read keeps that value and is named among the problems, in track and key order.
LoadedSounds LoadTrackSounds(const platform::TIniFile& ini);

// Writes the section of every track whose sound differs from the window's generator's, all its
// keys. A track of that sound gets no section; one that the file already holds is written back
// with that sound's values, so that the file reads as the song is. Raises as WriteString does.
void WriteTrackSounds(platform::TIniFile& ini, const TrackSounds& sounds);

// "Sound Front: Waveform "organ"", for the box that names the problems of a load.
std::string SoundProblemText(const SoundProblem& problem);
