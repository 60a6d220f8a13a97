/*
 * Edits a song's tracks in place, as block commands over a selection or a pasted block. Commands
 * that may leave an end mark ahead of a sounding step or a rest finish with CloseTrackGaps, which
 * turns such marks into rests; the others cannot create one. Selections are used as given, without
 * clamping, so their tracks and steps must already lie within the song.
 */
#include "SongBlocks.h"

#include "Song.h"

#include <algorithm>

namespace {

auto& Track(TSongPatterns& patterns, int t) {
    return patterns[static_cast<std::size_t>(t)];
}

} // namespace

int PasteBlock(TSongPatterns& patterns, const StepBlock& block, int track, int step) {
    if (track < 0 || track >= TrackCount || step < 0 || step >= SongLength) {
        return step;
    }
    // Both extents are clipped to the song: three rows at track 2 reach only track 3, and four
    // steps at step 248 write two and return 250.
    const int lastTrack = std::min(track + block.Tracks(), TrackCount) - 1;
    const int steps = std::min(block.Steps(), SongLength - step);
    for (int t = track; t <= lastTrack; ++t) {
        const auto& row = block.Rows[static_cast<std::size_t>(t - track)];
        // An end mark of the block would cut the track there: it is pasted as a rest.
        std::replace_copy(row.begin(), row.begin() + steps, Track(patterns, t).begin() + step,
                          EndMark, RestStep);
    }
    // In the tracks beside the block only end marks change; notes stay. A track that ended before
    // step still has end marks ahead of these rests, and CloseTrackGaps fills them in below.
    for (int t = 0; t < TrackCount; ++t) {
        if (t >= track && t <= lastTrack) {
            continue;
        }
        auto first = Track(patterns, t).begin() + step;
        std::replace(first, first + steps, EndMark, RestStep);
    }
    CloseTrackGaps(patterns);
    return step + steps;
}

void ClearToRests(TSongPatterns& patterns, const StepSelection& selection) {
    for (int t = selection.FirstTrack; t <= selection.LastTrack; ++t) {
        std::fill_n(Track(patterns, t).begin() + selection.FirstStep, selection.Steps(), RestStep);
    }
    // Clearing past a track's end leaves end marks before the new rests, so the track is
    // lengthened up to them.
    CloseTrackGaps(patterns);
}

void InsertSteps(TSongPatterns& patterns, const StepSelection& selection) {
    for (int t = selection.FirstTrack; t <= selection.LastTrack; ++t) {
        const auto first = Track(patterns, t).begin() + selection.FirstStep;
        const auto end = Track(patterns, t).begin() + SongLength;
        const int count = selection.Steps();
        // The ranges overlap and move later, so the copy must run from the back; a forward copy
        // would overwrite steps not yet moved. With 3 steps at step 10, step 10 goes to 13 and
        // steps 247..249 drop out.
        std::copy_backward(first, end - count, end);
        std::fill_n(first, count, RestStep);
    }
    CloseTrackGaps(patterns);
}

void RemoveSteps(TSongPatterns& patterns, const StepSelection& selection) {
    for (int t = selection.FirstTrack; t <= selection.LastTrack; ++t) {
        const auto first = Track(patterns, t).begin() + selection.FirstStep;
        const auto end = Track(patterns, t).begin() + SongLength;
        const int count = selection.Steps();
        std::copy(first + count, end, first);
        // End marks enter only at the tail, so a track that kept the rule still keeps it and needs
        // no CloseTrackGaps.
        std::fill(end - count, end, EndMark);
    }
}

TransposeResult TransposeBlock(TSongPatterns& patterns, const StepSelection& selection,
                               int semitones) {
    const auto isNote = [](std::uint8_t v) { return v >= LowestNote && v <= HighestNote; };
    TransposeResult result;
    // The first pass only checks and counts, so a refusal returns before any step is written.
    // Moving up by 3, a note 38 becomes 41 and passes, while 39 would become 42 and stops the
    // command.
    for (int t = selection.FirstTrack; t <= selection.LastTrack; ++t) {
        for (int i = selection.FirstStep; i <= selection.LastStep; ++i) {
            const std::uint8_t v = Track(patterns, t)[static_cast<std::size_t>(i)];
            if (!isNote(v)) {
                continue;
            }
            const int moved = v + semitones;
            if (moved < LowestNote || moved > HighestNote) {
                result.Done = false;
                result.Track = t;
                result.Step = i;
                return result;
            }
            ++result.Moved;
        }
    }
    // Each note is known to fit by now, so the narrowing back to a byte loses nothing.
    for (int t = selection.FirstTrack; t <= selection.LastTrack; ++t) {
        for (int i = selection.FirstStep; i <= selection.LastStep; ++i) {
            std::uint8_t& v = Track(patterns, t)[static_cast<std::size_t>(i)];
            if (isNote(v)) {
                v = static_cast<std::uint8_t>(v + semitones);
            }
        }
    }
    return result;
}

int TrackEnd(const TSongPatterns& patterns, int track) {
    const auto& steps = patterns[static_cast<std::size_t>(track)];
    // When no end mark is found, the search stops at SongLength, which is then the result; the
    // hidden steps beyond are not looked at.
    return static_cast<int>(std::find(steps.begin(), steps.begin() + SongLength, EndMark) -
                            steps.begin());
}

int SongEnd(const TSongPatterns& patterns) {
    int end = 0;
    for (int t = 0; t < TrackCount; ++t) {
        end = std::max(end, TrackEnd(patterns, t));
    }
    return end;
}
