#pragma once
// A rectangle of steps: the tracks FirstTrack..LastTrack by the steps FirstStep..LastStep, both
// ends included, with First <= Last on both sides. Tracks are 0..3 (Front..Right), steps
// 0..249. The selection is the user's choice of where block commands act; it is no part of the
// song, of its history or of its file.

#include "SongStore.h"

#include <algorithm>

struct StepSelection {
    int FirstTrack = 0;
    int LastTrack = 0;
    int FirstStep = 0;
    int LastStep = 0;

    // The rectangle with the two cells (track, step) as opposite corners, in either order,
    // limited to the tracks and steps of the song.
    static StepSelection Spanning(int trackA, int stepA, int trackB, int stepB) {
        const auto track = [](int t) { return std::clamp(t, 0, TrackCount - 1); };
        const auto step = [](int s) { return std::clamp(s, 0, SongLength - 1); };
        return {track(std::min(trackA, trackB)), track(std::max(trackA, trackB)),
                step(std::min(stepA, stepB)), step(std::max(stepA, stepB))};
    }
    // The one cell (track, step).
    static StepSelection Cell(int track, int step) { return Spanning(track, step, track, step); }

    int Tracks() const { return LastTrack - FirstTrack + 1; }
    int Steps() const { return LastStep - FirstStep + 1; }
    bool Contains(int track, int step) const {
        return track >= FirstTrack && track <= LastTrack && step >= FirstStep && step <= LastStep;
    }
    bool operator==(const StepSelection&) const = default;
};
