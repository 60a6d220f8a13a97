#pragma once
// The samples of a track's notes: each note (1..41) of a sound built as the window's generator
// builds it with that sound for one step of 100 ms, the tone NoteTone gives (ToneGenLayout.h):
// 16-bit, 96 000 frames a second, mono. Building never touches the sound output.

#include "NoteTable.h"
#include "TrackSound.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Frames a second, a step's length in ms, and frames in one step.
inline constexpr int SongRate = 96000;
inline constexpr std::int16_t StepDuration = 100;
inline constexpr int StepFrames = SongRate * StepDuration / 1000;

// The samples of note with sound: StepFrames of them. Raises std::invalid_argument for a value
// that is no note (0, or NoteCount and above).
std::vector<std::int16_t> BuildNoteSamples(const TrackSound& sound, std::uint8_t note);

// The samples of each step value 0..NoteCount - 1 that sounds: StepFrames of them, silence for
// the rest.
using NoteImageTable = std::array<std::vector<std::int16_t>, NoteCount>;

// Builds every note's samples afresh.
NoteImageTable BuildNoteImages(const TrackSound& sound = {});

// The images of sound, built at the first call for it and kept for the process while it is one
// of the sounds asked for most recently. Thread-safe.
std::shared_ptr<const NoteImageTable> SoundImages(const TrackSound& sound);
// The images of the window's generator's own sound.
const NoteImageTable& NoteImages();
