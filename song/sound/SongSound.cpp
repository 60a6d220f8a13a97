/*
 * Turns the step values of the tracks into interleaved 16-bit samples. Each step value picks one
 * ready-made image per track, and RenderStep mixes the four images into the wanted channel layout.
 * The whole-song functions come down to RenderHeardInto, which makes one renderer and runs it over
 * the steps in order; RenderTrack instead copies one track's images unmixed. Images are obtained
 * when the renderer is constructed, so rendering a step only reads them.
 */
#include "SongSound.h"

#include "NoteTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The step values of one track at step, as they sound: what lies past the track's first end
// mark is silence.
std::array<std::uint8_t, TrackCount> SoundingValues(const TSongPatterns& song, int step) {
    std::array<std::uint8_t, TrackCount> values{};
    for (int t = 0; t < TrackCount; ++t) {
        const auto& track = song[static_cast<std::size_t>(t)];
        const auto begin = track.begin();
        // Without a mark the search ends at SongLength, and the whole track sounds.
        const auto end = std::find(begin, begin + SongLength, EndMark);
        // With the mark at index 3, steps 0..2 keep their values and step 3 onwards rests, even
        // where notes lie behind the mark. A step of SongLength or more fails the comparison and
        // is not used as an index.
        values[static_cast<std::size_t>(t)] =
            step < end - begin ? track[static_cast<std::size_t>(step)] : RestStep;
    }
    return values;
}

} // namespace

// Track lengths 3, 8, 0 and 5 give 8 steps; a song whose tracks all begin with the end mark gives
// 0.
int SongSteps(const TSongPatterns& song) {
    long steps = 0;
    for (const auto& track : song) {
        steps = std::max<long>(
            steps, std::find(track.begin(), track.begin() + SongLength, EndMark) - track.begin());
    }
    return static_cast<int>(steps);
}

// Solo beats mute: a track both muted and soloed sounds. With nothing soloed and only track 0
// muted, the complement leaves tracks 1 to 3.
HeardTracks TracksHeard(HeardTracks muted, HeardTracks soloed) {
    return soloed.any() ? soloed : ~muted;
}

bool TrackHoldsNotes(const TSongPatterns& song, int t) {
    const auto& track = song[static_cast<std::size_t>(t)];
    const auto end = std::find(track.begin(), track.begin() + SongLength, EndMark);
    return std::any_of(track.begin(), end, IsNote);
}

TSongPatterns OnlyTracksHeard(const TSongPatterns& song, HeardTracks heard) {
    TSongPatterns only = song;
    for (std::size_t t = 0; t < TrackCount; ++t) {
        if (!heard[t]) {
            for (std::uint8_t& value : only[t]) {
                // Testing for a note keeps the end marks: a rest written over one would lengthen
                // the track.
                if (IsNote(value)) {
                    value = RestStep;
                }
            }
        }
    }
    return only;
}

SongRenderer::SongRenderer() : SongRenderer(TrackSounds{}) {}

// FSounds keeps its default here, so Sounds() does not describe images passed in this way.
SongRenderer::SongRenderer(const NoteImageTable& images) {
    // Borrowed, not owned: the caller keeps the images alive.
    const std::shared_ptr<const NoteImageTable> borrowed(std::shared_ptr<void>(), &images);
    FImages.fill(borrowed);
}

SongRenderer::SongRenderer(const TrackSounds& sounds) : FSounds(sounds) {
    for (std::size_t t = 0; t < TrackCount; ++t) {
        // The default sound points at the common table without owning it; any other table is kept
        // alive by the renderer's share in it.
        FImages[t] =
            sounds[t] == TrackSound{}
                ? std::shared_ptr<const NoteImageTable>(std::shared_ptr<void>(), &NoteImages())
                : SoundImages(sounds[t]);
    }
}

std::span<const std::int16_t> SongRenderer::StepSamples(int track, std::uint8_t value) const {
    // Values from NoteCount up would index past the notes, so a stray 200 takes the rest's image.
    return (*FImages[static_cast<std::size_t>(track)])[value < NoteCount ? value : RestStep];
}

void SongRenderer::RenderStep(const TSongPatterns& song, int step, SongChannels channels,
                              std::span<std::int16_t> out, HeardTracks heard) const {
    const int count = static_cast<int>(channels);
    // The loops below write unchecked, so a wrong size is refused first. A 100 ms step at 96 000
    // frames a second has 9600 frames, which makes 19 200 samples in stereo.
    if (out.size() != static_cast<std::size_t>(StepFrames * count)) {
        throw std::invalid_argument("a step's frames need StepFrames * channels samples");
    }
    std::array<std::uint8_t, TrackCount> values = SoundingValues(song, step);
    // Muting changes the values and not the divisors below, so a track keeps its level whatever
    // else is heard.
    for (std::size_t t = 0; t < TrackCount; ++t) {
        if (!heard[t]) {
            values[t] = RestStep;
        }
    }
    // The images never overlap the output, which lets the loops run in vector registers.
    const std::int16_t* __restrict front = StepSamples(0, values[0]).data();
    const std::int16_t* __restrict rear = StepSamples(1, values[1]).data();
    const std::int16_t* __restrict left = StepSamples(2, values[2]).data();
    const std::int16_t* __restrict right = StepSamples(3, values[3]).data();
    std::int16_t* __restrict to = out.data();
    switch (channels) {
    case SongChannels::Four:
        for (int i = 0; i < StepFrames; ++i) {
            to[4 * i] = front[i];
            to[4 * i + 1] = rear[i];
            to[4 * i + 2] = left[i];
            to[4 * i + 3] = right[i];
        }
        break;
    case SongChannels::Stereo:
        for (int i = 0; i < StepFrames; ++i) {
            // Two samples of 32767 add up to 65534, too much for 16 bits. The weights 2 + 1 + 1
            // match the divisor: with all tracks at 32767 the result is 131068 / 4 = 32767.
            const std::int32_t middle = std::int32_t{front[i]} + rear[i];
            to[2 * i] = static_cast<std::int16_t>((2 * std::int32_t{left[i]} + middle) / 4);
            to[2 * i + 1] = static_cast<std::int16_t>((2 * std::int32_t{right[i]} + middle) / 4);
        }
        break;
    case SongChannels::Mono:
        for (int i = 0; i < StepFrames; ++i) {
            // A sum of -7 gives -1 here, where an arithmetic shift by two would give -2.
            to[i] = static_cast<std::int16_t>(
                (std::int32_t{front[i]} + rear[i] + left[i] + right[i]) / 4);
        }
        break;
    }
}

namespace {

void RenderHeardInto(const TSongPatterns& song, const TrackSounds& sounds, SongChannels channels,
                     HeardTracks heard, std::span<std::int16_t> out,
                     const std::function<void(int done, int total)>& onStep) {
    const int steps = SongSteps(song);
    const std::size_t stepSamples =
        static_cast<std::size_t>(StepFrames) * static_cast<std::size_t>(channels);
    // A longer buffer is refused too, so no unwritten tail can remain. An empty song needs an
    // empty buffer, and onStep is then not called.
    if (out.size() != stepSamples * static_cast<std::size_t>(steps)) {
        throw std::invalid_argument(
            "the song's frames need SongSteps * StepFrames * channels samples");
    }
    const SongRenderer renderer(sounds);
    for (int step = 0; step < steps; ++step) {
        renderer.RenderStep(song, step, channels,
                            out.subspan(stepSamples * static_cast<std::size_t>(step), stepSamples),
                            heard);
        // Calling an empty std::function would throw. The count is of finished steps, so the last
        // call gets (steps, steps).
        if (onStep) {
            onStep(step + 1, steps);
        }
    }
}

} // namespace

void RenderSongInto(const TSongPatterns& song, const TrackSounds& sounds, SongChannels channels,
                    std::span<std::int16_t> out,
                    const std::function<void(int done, int total)>& onStep) {
    RenderHeardInto(song, sounds, channels, AllTracksHeard, out, onStep);
}

void RenderSongInto(const TSongPatterns& song, SongChannels channels, std::span<std::int16_t> out,
                    const std::function<void(int done, int total)>& onStep) {
    RenderSongInto(song, TrackSounds{}, channels, out, onStep);
}

std::vector<std::int16_t> RenderSong(const TSongPatterns& song, const TrackSounds& sounds,
                                     SongChannels channels,
                                     const std::function<void(int done, int total)>& onStep) {
    return RenderSong(song, sounds, channels, AllTracksHeard, onStep);
}

std::vector<std::int16_t> RenderSong(const TSongPatterns& song, const TrackSounds& sounds,
                                     SongChannels channels, HeardTracks heard,
                                     const std::function<void(int done, int total)>& onStep) {
    // The same product that RenderHeardInto checks, so its size test holds.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(StepFrames) *
                                      static_cast<std::size_t>(channels) *
                                      static_cast<std::size_t>(SongSteps(song)));
    RenderHeardInto(song, sounds, channels, heard, samples, onStep);
    return samples;
}

std::vector<std::int16_t> RenderTrack(const TSongPatterns& song, const TrackSounds& sounds, int t) {
    const int steps = SongSteps(song);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(StepFrames) *
                                      static_cast<std::size_t>(steps));
    // The other tracks stay at the default sound, so no images are built for their own sounds.
    TrackSounds one{};
    one[static_cast<std::size_t>(t)] = sounds[static_cast<std::size_t>(t)];
    const SongRenderer renderer(one);
    for (int step = 0; step < steps; ++step) {
        // Past the track's own end SoundingValues gives rests, which pads the stem with silence to
        // the song's length.
        const std::span<const std::int16_t> image =
            renderer.StepSamples(t, SoundingValues(song, step)[static_cast<std::size_t>(t)]);
        std::copy(image.begin(), image.end(),
                  samples.begin() + static_cast<std::ptrdiff_t>(StepFrames) * step);
    }
    return samples;
}

std::vector<std::int16_t> RenderSong(const TSongPatterns& song, SongChannels channels,
                                     const std::function<void(int done, int total)>& onStep) {
    return RenderSong(song, TrackSounds{}, channels, onStep);
}
