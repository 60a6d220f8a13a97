#pragma once
// The shape of a song: four tracks (0 Front, 1 Rear, 2 Left, 3 Right) of 255 one-byte steps.
// Steps 0..249 are the song; 250..254 exist but are never shown, saved or played.

#include <array>
#include <cstdint>

inline constexpr int TrackCount = 4;
inline constexpr int StepCount = 255;
// The steps that the grid, the preview and the sound file know of.
inline constexpr int SongLength = 250;

// One step of silence.
inline constexpr std::uint8_t RestStep = 0;
// An empty step; a track ends at its first one.
inline constexpr std::uint8_t EndMark = 255;

using TSongPatterns = std::array<std::array<std::uint8_t, StepCount>, TrackCount>;
