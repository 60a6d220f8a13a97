#pragma once
// A track's sound: the tone generator's settings that shape each of the track's notes, the
// waveform, the envelope and the eight AM levels. Everything else of a note is the window's
// generator's: 16-bit, 96 000 frames a second, mono, 100 ms a step. A value-initialised
// TrackSound is that generator's own sound: a square wave, no envelope, no audible AM level.

#include "SongStore.h"
#include "ToneLimits.h"
#include "ToneTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// One AM level: its share in percent (tonegen::MinPercentage..MaxPercentage), its waveform, and its
// frequency in Hz or, with AMUseMultiplier, as a factor of the note's frequency.
struct AMLevelSound {
    std::int16_t Amplitude = 0;
    TTGWave Waveform = tgSine;
    float Frequency = 0.5f;

    bool operator==(const AMLevelSound&) const = default;
};

using AMLevelTable = std::array<AMLevelSound, TGAMLevelCount>;

// The window's generator's stored table: every amplitude 0, levels 1..4 square and 5..8 sine,
// frequencies 0.5 .. 4.0.
constexpr AMLevelTable ToneGen1AMLevels() {
    AMLevelTable levels{};
    for (int k = 0; k < TGAMLevelCount; ++k) {
        levels[static_cast<std::size_t>(k)] = {0, k < 4 ? tgSquare : tgSine,
                                               static_cast<float>(k + 1) / 2.0f};
    }
    return levels;
}

struct TrackSound {
    TTGWave Waveform = tgSquare;
    // With the envelope on, a note is built as PlayADSR builds it; the five values are percent
    // (0..100) and count only then.
    bool Envelope = false;
    std::int16_t Attack = 0;
    std::int16_t Hold = 0;
    std::int16_t Decay = 0;
    std::int16_t Sustain = 0;
    std::int16_t Release = 0;
    AMLevelTable AMLevels = ToneGen1AMLevels();
    bool AMUseMultiplier = false;

    bool operator==(const TrackSound&) const = default;
};

// The sounds of the four tracks, in track order.
using TrackSounds = std::array<TrackSound, TrackCount>;

// The waveform's name in the song file ("sine", "square", "triangle", "sawtooth", "noise").
std::string_view WaveformName(TTGWave wave);
// The waveform of a name, in any case; nothing for a word that names none.
std::optional<TTGWave> WaveformOfName(std::string_view name);

// The table's 100-byte stored form (tonegen::AMArrayBytes): the last index 7, then each level's
// amplitude, waveform and frequency as little-endian 32-bit words.
std::vector<std::uint8_t> AMArrayData(const AMLevelTable& levels);
// The table of a stored form, as the generator reads one: a first word below 0 leaves the
// window's generator's table, n in 0..7 reads levels 0..n and keeps the others' defaults, and an
// amplitude is clamped as its setter clamps it. Nothing for a block of any other size, a first
// word above 7, a waveform that is none, or a frequency the synthesis cannot take
// (tonegen::IsUsableAMFrequency).
std::optional<AMLevelTable> ReadAMArrayData(std::span<const std::uint8_t> bytes);
