#pragma once
// The sound of a song: its four tracks side by side, step by step, 100 ms a step, each note of a
// track the image that its sound builds for it (NoteImages.h; a track without a sound of its own
// has ToneGen1's: square wave, 16-bit, 96 000 frames a second, mono), made through the face of
// synthesis, so that no sound output or device volume is touched. Play Song, the export and
// qmv-render all sound a song through this one rule.
//
// A track runs from step 0 up to its first end mark (at most SongLength steps). A note step
// (1..41) is that image's samples; a rest, and any value without a note (42..254, only from
// hand-made files), is a step of silence, so that the tracks stay in line; a shorter track is
// padded with silence to the end of the longest. The channels are mixed in 32-bit integers and
// divided with truncation toward zero, so nothing clips:
//   four channels: Front, Rear, Left, Right, one track each;
//   stereo: left = (2 Left + Front + Rear) / 4, right = (2 Right + Front + Rear) / 4;
//   mono: (Front + Rear + Left + Right) / 4.
//
// A track left out of the tracks heard sounds as rests, so the song keeps its length and the
// layout its channels: stems and a part listened to alone line up with the whole song.

#include "NoteImages.h"
#include "NoteTable.h"
#include "SongStore.h"
#include "TrackSound.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// The channel layouts a song sounds in; the value is the number of channels.
enum class SongChannels { Mono = 1, Stereo = 2, Four = 4 };

// The number of steps the song sounds for: the length of its longest track, 0..SongLength.
int SongSteps(const TSongPatterns& song);

// The tracks that sound, bit t for track t (Front, Rear, Left, Right).
using HeardTracks = std::bitset<TrackCount>;
inline constexpr HeardTracks AllTracksHeard{(1U << TrackCount) - 1};
// The tracks heard while some are muted and some soloed: with any soloed, only those; without,
// every track not muted.
HeardTracks TracksHeard(HeardTracks muted, HeardTracks soloed);
// Whether track t holds a note before its end mark.
bool TrackHoldsNotes(const TSongPatterns& song, int t);
// The song with every note of a track not heard made a rest; end marks and lengths stay.
TSongPatterns OnlyTracksHeard(const TSongPatterns& song, HeardTracks heard);

// Makes a song's frames step by step, from images that are built already.
class SongRenderer {
  public:
    // Every track with the window's generator's sound (NoteImages()).
    SongRenderer();
    // Every track with images, which must outlive the renderer.
    explicit SongRenderer(const NoteImageTable& images);
    // Each track with its own sound; the images of a sound not kept yet are built here.
    explicit SongRenderer(const TrackSounds& sounds);

    // The sounds the renderer makes, when it was made from sounds.
    const TrackSounds& Sounds() const { return FSounds; }

    // Writes the StepFrames interleaved frames of step (0..SongLength - 1) of song, in channels,
    // to out, which holds StepFrames * channels samples. A step past a track's end is silence in
    // that track, and so is every step of a track not heard.
    void RenderStep(const TSongPatterns& song, int step, SongChannels channels,
                    std::span<std::int16_t> out, HeardTracks heard = AllTracksHeard) const;

    // The samples of track's image for a step value; silence for a rest and any value that is
    // not a note.
    std::span<const std::int16_t> StepSamples(int track, std::uint8_t value) const;

  private:
    std::array<std::shared_ptr<const NoteImageTable>, TrackCount> FImages;
    TrackSounds FSounds{};
};

// Writes every frame of the song in channels to out, which holds exactly SongSteps(song) *
// StepFrames * channels samples; onStep as for RenderSong.
void RenderSongInto(const TSongPatterns& song, const TrackSounds& sounds, SongChannels channels,
                    std::span<std::int16_t> out,
                    const std::function<void(int done, int total)>& onStep = {});
// The same with every track in the window's generator's sound.
void RenderSongInto(const TSongPatterns& song, SongChannels channels, std::span<std::int16_t> out,
                    const std::function<void(int done, int total)>& onStep = {});

// Every frame of the song in channels, interleaved: SongSteps(song) * StepFrames frames.
// onStep, when given, hears of every step made (steps made so far, steps in all).
std::vector<std::int16_t> RenderSong(const TSongPatterns& song, const TrackSounds& sounds,
                                     SongChannels channels,
                                     const std::function<void(int done, int total)>& onStep = {});
// The same with every track in the window's generator's sound.
std::vector<std::int16_t> RenderSong(const TSongPatterns& song, SongChannels channels,
                                     const std::function<void(int done, int total)>& onStep = {});
// The same with only the tracks heard sounding; the length stays the whole song's.
std::vector<std::int16_t> RenderSong(const TSongPatterns& song, const TrackSounds& sounds,
                                     SongChannels channels, HeardTracks heard,
                                     const std::function<void(int done, int total)>& onStep = {});

// Track t alone at its own level, one sample a frame (the track's channel of the four-channel
// layout), as long as the whole song: the stem of a track.
std::vector<std::int16_t> RenderTrack(const TSongPatterns& song, const TrackSounds& sounds, int t);
