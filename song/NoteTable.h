#pragma once
// The note indices of the song: 0 is a rest, 1..41 the keys of the keyboard from "C" (262 Hz) to
// "e''" (2637 Hz), a semitone apart.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int NoteCount = 42;

// Frequency in Hz of every note index: 0 for the rest, 440 * 2^((n - 10) / 12) rounded for n =
// 1..41 (index 10, "A", is 440 Hz).
extern const std::array<std::int16_t, NoteCount> NoteFrequencies;

// The name of every note index as the grid shows it: "0" for the rest, then the German note
// names "C", "CIS", ... "e''".
extern const std::array<std::string_view, NoteCount> NoteNames;

// Whether a step's value sounds: the notes 1..41 do; the rest 0, and the values that name no
// note (42..254, which only a hand-made file holds), are silent.
constexpr bool IsNote(int value) {
    return value > 0 && value < NoteCount;
}

// The frequency in Hz that a step's value sounds at; 0 for a silent one.
inline std::int16_t StepFrequency(int value) {
    return IsNote(value) ? NoteFrequencies[static_cast<std::size_t>(value)] : 0;
}
