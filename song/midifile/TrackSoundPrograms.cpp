/*
 * Maps each waveform to a fixed program byte, and a set of track sounds to one byte per track; a
 * value outside the named waveforms gets noise's 122.
 */
#include "TrackSoundPrograms.h"

std::uint8_t MidiProgram(TTGWave wave) {
    switch (wave) {
    case tgSine:
        return 79;
    case tgSquare:
        return 80;
    case tgTriangle:
        return 73;
    case tgSawtooth:
        return 81;
    case tgNoise:
        break;
    }
    return 122;
}

std::array<std::uint8_t, TrackCount> MidiPrograms(const TrackSounds& sounds) {
    std::array<std::uint8_t, TrackCount> programs{};
    for (std::size_t t = 0; t < TrackCount; ++t) {
        programs[t] = MidiProgram(sounds[t].Waveform);
    }
    return programs;
}
