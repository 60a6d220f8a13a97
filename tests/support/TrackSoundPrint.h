/*
 * Writes a TrackSound as one line of text, through the PrintTo overload that GoogleTest looks up
 * when it prints a value.
 */
#pragma once
// How a failing test shows a track's sound.

#include "TrackSound.h"

#include <ostream>

inline void PrintTo(const TrackSound& s, std::ostream* out) {
    *out << WaveformName(s.Waveform) << (s.Envelope ? ", envelope " : ", no envelope ") << s.Attack
         << '/' << s.Hold << '/' << s.Decay << '/' << s.Sustain << '/' << s.Release
         << (s.AMUseMultiplier ? ", factors" : ", Hz") << ", AM";
    // A level with amplitude 50, waveform 1 and frequency 2 adds " 50:1:2".
    for (const AMLevelSound& level : s.AMLevels) {
        *out << ' ' << level.Amplitude << ':' << int(level.Waveform) << ':' << level.Frequency;
    }
}
