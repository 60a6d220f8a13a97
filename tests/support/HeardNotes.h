#pragma once
// The notes of the note table heard in what a device was given (interleaved stereo at the
// device's rate, the left channel read), in their order: each run of at least minPeriods
// periods of one note's frequency (within 3 %) is one note, and a run of the same note right
// after it (nothing else between) joins it. Fit for the editor's plain tone, a square wave.

#include "NoteTable.h"
#include "SoundOutput.h"

#include <cmath>
#include <cstdint>
#include <vector>

inline std::vector<int> HeardNotes(const std::vector<std::int16_t>& stereo, int minPeriods = 6) {
    std::vector<int> periodsNote;
    std::size_t lastRise = 0;
    bool haveRise = false;
    for (std::size_t frame = 1; frame < stereo.size() / 2; ++frame) {
        const std::int16_t before = stereo[2 * (frame - 1)];
        const std::int16_t now = stereo[2 * frame];
        if (!(before < 0 && now >= 0)) {
            continue;
        }
        if (haveRise) {
            const double hz = double(platform::DeviceRate) / double(frame - lastRise);
            int note = -1;
            for (int n = 1; n < NoteCount; ++n) {
                if (std::abs(hz - NoteFrequencies[static_cast<std::size_t>(n)]) <
                    0.03 * NoteFrequencies[static_cast<std::size_t>(n)]) {
                    note = n;
                }
            }
            periodsNote.push_back(note);
        }
        lastRise = frame;
        haveRise = true;
    }
    std::vector<int> heard;
    for (std::size_t k = 0; k < periodsNote.size();) {
        std::size_t end = k;
        while (end < periodsNote.size() && periodsNote[end] == periodsNote[k]) {
            ++end;
        }
        if (periodsNote[k] > 0 && end - k >= static_cast<std::size_t>(minPeriods) &&
            (heard.empty() || heard.back() != periodsNote[k])) {
            heard.push_back(periodsNote[k]);
        }
        k = end;
    }
    return heard;
}
