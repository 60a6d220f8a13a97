#pragma once
// The sound of a song: its four tracks side by side, step by step, 100 ms a step, each note the
// image that the editor's tone generator (ToneGen1's settings: square wave, 16-bit, 96 000
// frames a second, mono) builds for it with a duration of 100 ms, made through the face of
// synthesis (ToneSamples.h), so that no sound output or device volume is touched. Play Song, the
// export and qmv-render all sound a song through this one rule.
//
// A track runs from step 0 up to its first end mark (at most SongLength steps). A note step
// (1..41) is that image's samples; a rest, and any value without a note (42..254, only from
// hand-made files), is a step of silence, so that the tracks stay in line; a shorter track is
// padded with silence to the end of the longest. The channels are mixed in 32-bit integers and
// divided with truncation toward zero, so nothing clips:
//   four channels: Front, Rear, Left, Right, one track each;
//   stereo: left = (2 Left + Front + Rear) / 4, right = (2 Right + Front + Rear) / 4;
//   mono: (Front + Rear + Left + Right) / 4.

#include "NoteTable.h"
#include "SongStore.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Frames a second, and frames in one step of 100 ms.
inline constexpr int SongRate = 96000;
inline constexpr int StepFrames = SongRate / 10;

// The channel layouts a song sounds in; the value is the number of channels.
enum class SongChannels { Mono = 1, Stereo = 2, Four = 4 };

// The number of steps the song sounds for: the length of its longest track, 0..SongLength.
int SongSteps(const TSongPatterns& song);

// The samples of the image that the generator builds for each step value 0..NoteCount - 1 that
// sounds: StepFrames of them, silence for the rest.
using NoteImageTable = std::array<std::vector<std::int16_t>, NoteCount>;

// Builds every note's image afresh.
NoteImageTable BuildNoteImages();
// The images, built once for the whole process at the first call. Thread-safe.
const NoteImageTable& NoteImages();

// Makes a song's frames step by step, from images that are built already.
class SongRenderer {
  public:
    // With the process's images (NoteImages()).
    SongRenderer();
    // With images, which must outlive the renderer.
    explicit SongRenderer(const NoteImageTable& images);

    // Writes the StepFrames interleaved frames of step (0..SongLength - 1) of song, in channels,
    // to out, which holds StepFrames * channels samples. A step past a track's end is silence in
    // that track.
    void RenderStep(const TSongPatterns& song, int step, SongChannels channels,
                    std::span<std::int16_t> out) const;

    // The image's samples for a step value; silence for a rest and any value that is not a note.
    std::span<const std::int16_t> StepSamples(std::uint8_t value) const;

  private:
    const NoteImageTable& FImages;
};

// Writes every frame of the song in channels to out, which holds exactly SongSteps(song) *
// StepFrames * channels samples; onStep as for RenderSong.
void RenderSongInto(const TSongPatterns& song, SongChannels channels, std::span<std::int16_t> out,
                    const std::function<void(int done, int total)>& onStep = {});

// Every frame of the song in channels, interleaved: SongSteps(song) * StepFrames frames.
// onStep, when given, hears of every step made (steps made so far, steps in all).
std::vector<std::int16_t> RenderSong(const TSongPatterns& song, SongChannels channels,
                                     const std::function<void(int done, int total)>& onStep = {});
