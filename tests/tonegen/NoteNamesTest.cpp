/*
 * Checks how note names become frequencies, first through the free function and then through the
 * tone generator's note setters. The parser takes the octave by reference: a valid name may move
 * it, an invalid one returns 0 and leaves it alone. The generator keeps one octave for the tone
 * and one for each modulation level, so a name without an octave continues from the last note set
 * in the same place.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ToneGenProbe.h"
#include "Tonegen.h"

namespace {

// One call: the octave handed in, and the frequency and octave expected back.
struct NoteCase {
    std::string Name;
    std::int32_t Octave;
    std::int32_t Frequency; // 0: invalid, and the octave must stay as it was
    std::int32_t OctaveAfter;
};

// Notes count in semitones from A in octave 0, which is 27.5 Hz and rounds to 28, and an octave
// runs from A to G#. O4A is therefore number 48, the same as N48, and C in octave 4 lies above it
// at 523. A- in octave 4 is number 47, which belongs to octave 3. N114 gives 19912; N115 would
// exceed 20000 and is invalid. Each < or > is held to 0..9 as it is read: from 9, >< stays at 9
// and then drops to 8.
const NoteCase NoteCases[] = {
    {"A", 4, 440, 4},      {"C#", 4, 554, 4},
    {"G", 4, 784, 4},      {"A-", 4, 415, 3},
    {"O4A", 7, 440, 4},    {"O4C", 4, 523, 4},
    {"O3C", 4, 262, 3},    {"O5C#", 4, 1109, 5},
    {" o4a ", 2, 440, 4},  {"\t\r\nA\x01", 4, 440, 4},
    {"a#", 4, 466, 4},     {"B-", 4, 466, 4},
    {"D-", 4, 554, 4},     {"C+", 4, 554, 4},
    {"G#", 4, 831, 4},     {"O0A", 4, 28, 0},
    {"O9C", 4, 16744, 9},  {"O9G", 4, 0, 4},
    {">>C", 8, 16744, 9},  {"<<<<<<<<<<<A", 4, 28, 0},
    {"<>A", 4, 440, 4},    {"><A", 9, 7040, 8},
    {"N48", 7, 440, 7},    {"N0", 4, 28, 4},
    {"N114", 4, 19912, 4}, {"N115", 4, 0, 4},
    {"N121", 4, 0, 4},     {"N122", 4, 0, 4},
    {"N", 4, 0, 4},        {"N$30", 4, 440, 4},
    {"n0x30", 4, 440, 4},  {"NX30", 4, 440, 4},
    {"N+48", 4, 440, 4},   {"N 48", 4, 440, 4},
    {"N-0", 4, 28, 4},     {"N-1", 4, 0, 4},
    {"N4 8", 4, 0, 4},     {"N48A", 4, 0, 4},
    {"NA", 4, 0, 4},       {"N99999999999", 4, 0, 4},
    {"B#", 4, 0, 4},       {"E+", 4, 0, 4},
    {"C-", 4, 0, 4},       {"F-", 4, 0, 4},
    {"H", 4, 0, 4},        {"A4", 4, 0, 4},
    {"O", 4, 0, 4},        {"OX", 4, 0, 4},
    {"O4 A", 4, 0, 4},     {"O10A", 4, 0, 4},
    {"O4<A", 4, 0, 4},     {"<O4A", 4, 0, 4},
    {"A#-", 4, 0, 4},      {"A B", 4, 0, 4},
    {"#", 4, 0, 4},        {"<<", 4, 0, 4},
    {"", 4, 0, 4},         {"   ", 4, 0, 4},
    {"A-", 0, 0, 0},       {"G", -1, 0, -1},
    {">A", -1, 28, 0},     {"<A", 10, 14080, 9},
    {"C", 10, 0, 10},      {"A\xC4", 4, 0, 4},
};

TEST(NoteToFrequency, EveryFormAndError) {
    for (const NoteCase& c : NoteCases) {
        // A copy, since the call may change it and the table is constant.
        std::int32_t octave = c.Octave;
        EXPECT_EQ(NoteToFrequency(c.Name, octave), c.Frequency)
            << "'" << c.Name << "' at octave " << c.Octave;
        EXPECT_EQ(octave, c.OctaveAfter) << "'" << c.Name << "' at octave " << c.Octave;
    }
}

// Every short text over the characters the parser gives meaning to, against octaves a caller
// might hand in, inside and far outside 0..9: a result is either 0 with the octave untouched or
// an audible frequency with an octave that the name could reach.
TEST(NoteToFrequency, ShortTextsGiveZeroOrAnAudibleFrequency) {
    constexpr char characters[] = "NOABCEGHn#+-<>049$x \0\xFF";
    // The explicit length keeps the zero byte inside the text, where a plain C string would end,
    // and drops only the terminator. That leaves 22 characters.
    const std::string alphabet(characters, sizeof characters - 1);
    // At the two integer limits a step for < or > would overflow if it were taken before the range
    // is checked.
    const std::int32_t octaves[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 4, 9, 10,
                                    std::numeric_limits<std::int32_t>::max()};
    std::string text;
    for (std::size_t length = 0; length <= 3; ++length) {
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < length; ++i) {
            combinations *= alphabet.size();
        }
        // The code is read as a number in base 22, lowest digit first, so each text comes up once:
        // with length 2, code 45 gives 45 % 22 = 1 and 45 / 22 = 2, which is "OA". Length 0 has a
        // single code, the empty text.
        for (std::size_t code = 0; code < combinations; ++code) {
            text.clear();
            for (std::size_t rest = code, i = 0; i < length; ++i, rest /= alphabet.size()) {
                text.push_back(alphabet[rest % alphabet.size()]);
            }
            for (const std::int32_t start : octaves) {
                std::int32_t octave = start;
                const std::int32_t frequency = NoteToFrequency(text, octave);
                if (frequency == 0) {
                    ASSERT_EQ(octave, start) << "'" << text << "'";
                } else {
                    ASSERT_GE(frequency, 20) << "'" << text << "'";
                    ASSERT_LE(frequency, 20000) << "'" << text << "'";
                    // The unchanged octave is allowed because the N form ignores it, even one far
                    // outside 0..9.
                    ASSERT_TRUE(octave == start || (octave >= 0 && octave <= 9))
                        << "'" << text << "' from octave " << start << " left " << octave;
                }
            }
        }
    }
}

TEST(ToneGenNotes, SetNoteSetsTheFrequencyAndKeepsTheOctave) {
    TToneGenProbe tone(nullptr);
    EXPECT_EQ(tone.SetNote("O5A"), 880);
    EXPECT_EQ(tone.Frequency(), 880);
    EXPECT_EQ(tone.FOctave, 5);
    // No octave in the name, so the 5 from the call before applies: 1046.5 Hz, rounded to 1047.
    EXPECT_EQ(tone.SetNote("C"), 1047);
    EXPECT_EQ(tone.Frequency(), 1047);
    EXPECT_EQ(tone.SetNote("N48"), 440);
    EXPECT_EQ(tone.FOctave, 5) << "the N form leaves the octave";
    // A- in octave 5 is G# of octave 4, and the stored octave follows it down.
    EXPECT_EQ(tone.SetNote("A-"), 831);
    EXPECT_EQ(tone.FOctave, 4);
    for (const int level : {0, 7}) {
        EXPECT_EQ(tone.FAMOctaves[level], 4) << "the levels keep their own octaves";
    }
}

TEST(ToneGenNotes, AnInvalidNoteChangesNothing) {
    TToneGenProbe tone(nullptr);
    tone.SetFrequency(1234);
    tone.SetNote("O6C");
    // Cleared after the valid setters, which raise the flag themselves; only the invalid notes can
    // raise it from here on.
    tone.ClearChangeFlags();
    EXPECT_EQ(tone.SetNote("O4 A"), 0);
    EXPECT_EQ(tone.SetAMNote(tgAMLevel1, "B#"), 0.0f);
    EXPECT_EQ(tone.Frequency(), 2093);
    EXPECT_EQ(tone.FOctave, 6);
    EXPECT_EQ(tone.FAMFrequencies[tgAMLevel1], 0.5f);
    EXPECT_EQ(tone.FAMOctaves[tgAMLevel1], 4);
    EXPECT_EQ(tone.FWaveChanged, tgFalse);
}

// With the multiplier on, a level stores the note's frequency divided by the tone's: 880 / 440 =
// 2. With it off, the level stores the note in hertz, whatever the tone's frequency is.
TEST(ToneGenNotes, SetAMNoteStoresAFactorOrHertz) {
    TToneGenProbe tone(nullptr);
    // Selecting the level copies its default factor, 1.0, into the current modulation values.
    // SetAMNote then writes to the level but not to that copy.
    tone.SetAMLevel(tgAMLevel2);
    EXPECT_EQ(tone.SetAMNote(tgAMLevel2, "O5A"), 2.0f);
    EXPECT_EQ(tone.FAMFrequencies[tgAMLevel2], 2.0f);
    EXPECT_EQ(tone.FAMOctaves[tgAMLevel2], 5);
    EXPECT_EQ(tone.FAMOctaves[tgAMLevel3], 4);
    EXPECT_EQ(tone.FOctave, 4);
    EXPECT_EQ(tone.AMFrequency(), 1.0f) << "the copy is left alone";

    tone.SetFrequency(300);
    const float factor = tone.SetAMNote(tgAMLevel4, "A");
    EXPECT_EQ(factor, 440.0f / 300.0f);
    EXPECT_EQ(tone.FAMFrequencies[tgAMLevel4], factor);

    tone.SetAMMultiplier(tgFalse);
    EXPECT_EQ(tone.SetAMNote(tgAMLevel2, "A"), 880.0f) << "continues in octave 5";
    EXPECT_EQ(tone.FAMFrequencies[tgAMLevel2], 880.0f);
}

} // namespace
