/*
 * Checks how note names become frequencies and how a tone generator stores what comes out.
 * NoteToFrequency takes the octave by reference, so the octave a name ends in is the starting
 * point for the next name. A table of exact results and a sweep over short texts exercise the
 * parser directly. The later tests go through SetNote and SetAMNote, which carry one octave for
 * the tone and a separate one for each AM level. A name that fails gives 0 and leaves that state
 * as it was.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ToneGenProbe.h"
#include "Tonegen.h"

namespace {

struct NoteCase {
    std::string Name;
    std::int32_t Octave;
    std::int32_t Frequency; // 0: invalid, and the octave must stay as it was
    std::int32_t OctaveAfter;
};

// An octave here runs from A up to G#, so C in octave 4 is 523 Hz, above A at 440. A- in octave 4
// therefore drops to 415 Hz in octave 3, and fails in octave 0. The marks < and > stop at 0 and 9:
// from octave 9, "><A" stays at 9, steps down to 8 and gives 7040. N counts semitones from 28 Hz
// without touching the octave; N115 would pass 20000 Hz and gives 0.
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
    for (const NoteCase& Case : NoteCases) {
        std::int32_t Octave = Case.Octave;
        EXPECT_EQ(NoteToFrequency(Case.Name, Octave), Case.Frequency)
            << "'" << Case.Name << "' at octave " << Case.Octave;
        EXPECT_EQ(Octave, Case.OctaveAfter) << "'" << Case.Name << "' at octave " << Case.Octave;
    }
}

// Every short text over the characters the parser gives meaning to, against octaves a caller
// might hand in, inside and far outside 0..9: a result is either 0 with the octave untouched or
// an audible frequency with an octave that the name could reach.
TEST(NoteToFrequency, ShortTextsGiveZeroOrAnAudibleFrequency) {
    // The array holds a zero byte on purpose. The length is passed explicitly, less the
    // terminator, because construction from a plain pointer would stop at that byte and lose 0xFF
    // after it.
    constexpr char Characters[] = "NOABCEGHn#+-<>049$x \0\xFF";
    const std::string Alphabet(Characters, sizeof Characters - 1);
    const std::int32_t Octaves[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 4, 9, 10,
                                    std::numeric_limits<std::int32_t>::max()};
    std::string Text;
    for (std::size_t Length = 0; Length <= 3; ++Length) {
        std::size_t Combinations = 1;
        for (std::size_t i = 0; i < Length; ++i) {
            Combinations *= Alphabet.size();
        }
        for (std::size_t Code = 0; Code < Combinations; ++Code) {
            Text.clear();
            // Code is read as a number in base 22, the alphabet's size, lowest digit first. With
            // Length 2, Code 23 gives digits 1 and 1, which is "OO". Length 0 has one combination,
            // the empty text.
            for (std::size_t Rest = Code, i = 0; i < Length; ++i, Rest /= Alphabet.size()) {
                Text.push_back(Alphabet[Rest % Alphabet.size()]);
            }
            for (const std::int32_t Start : Octaves) {
                std::int32_t Octave = Start;
                const std::int32_t Frequency = NoteToFrequency(Text, Octave);
                if (Frequency == 0) {
                    ASSERT_EQ(Octave, Start) << "'" << Text << "'";
                } else {
                    ASSERT_GE(Frequency, 20) << "'" << Text << "'";
                    ASSERT_LE(Frequency, 20000) << "'" << Text << "'";
                    // Octave may equal an out-of-range Start even on success, because the N form
                    // never writes it.
                    ASSERT_TRUE(Octave == Start || (Octave >= 0 && Octave <= 9))
                        << "'" << Text << "' from octave " << Start << " left " << Octave;
                }
            }
        }
    }
}

TEST(ToneGenNotes, SetNoteSetsTheFrequencyAndKeepsTheOctave) {
    TToneGenProbe Tone(nullptr);
    EXPECT_EQ(Tone.SetNote("O5A"), 880);
    EXPECT_EQ(Tone.Frequency(), 880);
    EXPECT_EQ(Tone.FOctave, 5);
    EXPECT_EQ(Tone.SetNote("C"), 1047);
    EXPECT_EQ(Tone.Frequency(), 1047);
    EXPECT_EQ(Tone.SetNote("N48"), 440);
    EXPECT_EQ(Tone.FOctave, 5) << "the N form leaves the octave";
    // The octave is still 5 here, so A- is one semitone below 880 Hz and lands in octave 4.
    EXPECT_EQ(Tone.SetNote("A-"), 831);
    EXPECT_EQ(Tone.FOctave, 4);
    for (const int Level : {0, 7}) {
        EXPECT_EQ(Tone.FAMOctaves[Level], 4) << "the levels keep their own octaves";
    }
}

TEST(ToneGenNotes, AnInvalidNoteChangesNothing) {
    TToneGenProbe Tone(nullptr);
    Tone.SetFrequency(1234);
    Tone.SetNote("O6C");
    // Cleared after the valid note, which raises the flag itself, so that the check at the end
    // sees just the two failing calls.
    Tone.ClearChangeFlags();
    EXPECT_EQ(Tone.SetNote("O4 A"), 0);
    EXPECT_EQ(Tone.SetAMNote(tgAMLevel1, "B#"), 0.0f);
    EXPECT_EQ(Tone.Frequency(), 2093);
    EXPECT_EQ(Tone.FOctave, 6);
    EXPECT_EQ(Tone.FAMFrequencies[tgAMLevel1], 0.5f);
    EXPECT_EQ(Tone.FAMOctaves[tgAMLevel1], 4);
    EXPECT_EQ(Tone.FWaveChanged, tgFalse);
}

TEST(ToneGenNotes, SetAMNoteStoresAFactorOrHertz) {
    TToneGenProbe Tone(nullptr);
    Tone.SetAMLevel(tgAMLevel2);
    // With the multiplier on, the stored value is the note divided by the tone's frequency: 880 /
    // 440 = 2.
    EXPECT_EQ(Tone.SetAMNote(tgAMLevel2, "O5A"), 2.0f);
    EXPECT_EQ(Tone.FAMFrequencies[tgAMLevel2], 2.0f);
    EXPECT_EQ(Tone.FAMOctaves[tgAMLevel2], 5);
    EXPECT_EQ(Tone.FAMOctaves[tgAMLevel3], 4);
    EXPECT_EQ(Tone.FOctave, 4);
    EXPECT_EQ(Tone.AMFrequency(), 1.0f) << "the copy is left alone";

    Tone.SetFrequency(300);
    // Level 4 still has its own octave 4, so the factor is 440 / 300, whatever level 2 was given
    // before.
    const float Factor = Tone.SetAMNote(tgAMLevel4, "A");
    EXPECT_EQ(Factor, 440.0f / 300.0f);
    EXPECT_EQ(Tone.FAMFrequencies[tgAMLevel4], Factor);

    // With the multiplier off, the note is stored in hertz and the tone's 300 Hz plays no part.
    Tone.SetAMMultiplier(tgFalse);
    EXPECT_EQ(Tone.SetAMNote(tgAMLevel2, "A"), 880.0f) << "continues in octave 5";
    EXPECT_EQ(Tone.FAMFrequencies[tgAMLevel2], 880.0f);
}

} // namespace
