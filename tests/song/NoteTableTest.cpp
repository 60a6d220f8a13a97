/*
 * Pins the note table to values worked out here on their own: frequencies from the equal-tempered
 * formula, names from a written-out list. The step functions are then held to that table, with
 * values outside it shown as numbers and silent.
 */
#include "NoteTable.h"
#include "SongFile.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NoteTable, FrequenciesAreEqualTemperedAroundA440) {
    EXPECT_EQ(NoteFrequencies[0], 0) << "the rest";
    for (int n = 1; n < NoteCount; ++n) {
        // Note 10 is A at 440 Hz, and twelve notes make an octave. Note 1 lies nine semitones
        // lower: 440 * 2^(-9/12) is 261.63, rounded to 262.
        const long expected = std::lround(440.0 * std::pow(2.0, (n - 10) / 12.0));
        EXPECT_EQ(NoteFrequencies[n], expected) << "note " << n << " " << NoteNames[n];
    }
    EXPECT_EQ(NoteFrequencies[1], 262);
    EXPECT_EQ(NoteFrequencies[41], 2637);
}

TEST(NoteTable, NamesFollowTheOctaves) {
    const char* const expected[] = {
        "0",    "C",   "CIS",  "D",   "DIS",  "E",     "F",    "FIS",   "G",   "GIS",  "A",
        "AIS",  "H",   "c",    "cis", "d",    "dis",   "e",    "f",     "fis", "g",    "gis",
        "a",    "ais", "h",    "c'",  "cis'", "d'",    "dis'", "e'",    "f'",  "fis'", "g'",
        "gis'", "a'",  "ais'", "h'",  "c''",  "cis''", "d''",  "dis''", "e''"};
    // Fatal, since the loop below reads the list up to NoteCount.
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(NoteCount));
    for (int n = 0; n < NoteCount; ++n) {
        EXPECT_EQ(NoteNames[n], expected[n]) << n;
    }
}

TEST(NoteTable, StepTextNamesNotesAndShowsOtherValuesAsNumbers) {
    const std::pair<std::uint8_t, const char*> cases[] = {{0, "0"},     {1, "C"},    {10, "A"},
                                                          {41, "e''"},  {42, "42"},  {200, "200"},
                                                          {254, "254"}, {255, "255"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(StepText(value), text) << int{value};
    }
}

TEST(NoteTable, OnlyTheNotesSound) {
    // What is a rest is one rule: the values that sound are those with a frequency.
    for (int value = 0; value <= 255; ++value) {
        // Runs through each value a byte can hold, so IsNote and StepFrequency cannot drift apart
        // on an untested one.
        EXPECT_EQ(IsNote(value), StepFrequency(value) != 0) << value;
    }
    const std::pair<int, bool> cases[] = {{0, false},  {1, true},    {41, true},
                                          {42, false}, {254, false}, {255, false}};
    for (const auto& [value, sounds] : cases) {
        EXPECT_EQ(IsNote(value), sounds) << value;
    }
    EXPECT_EQ(StepFrequency(41), NoteFrequencies[41]);
}
