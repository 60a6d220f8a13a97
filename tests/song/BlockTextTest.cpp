/*
 * Checks both directions between a song's step grid and clipboard text: BlockToText writes a
 * selection as one line per track with commas between steps, and ParseBlockText turns such text
 * back into rows or an error with its place. The first three tests are tables of cases, each
 * failure labelled with the case's name. The last sends selections through both functions and
 * compares the result with the song itself. The song-based tests build their songs from short
 * strings with Sketch.
 */
#include "BlockText.h"

#include <gtest/gtest.h>

#include "SongSketch.h"

#include <vector>

namespace {

using testsongs::Sketch;
using Rows = std::vector<std::vector<std::uint8_t>>;

TEST(BlockText, CopiesTheSelectedStepsLineByTrackWithEndMarksAsRests) {
    // Each string is one track, made of groups of a start step, a colon and the values from there
    // on. In track 0, 247:5,6,7 puts 6 and 7 on steps 248 and 249, which is what the case for the
    // last steps expects.
    const TSongPatterns song = Sketch({"0:1,3,0,9 247:5,6,7", "0:0,0,5 249:41", "0:200,254", ""});
    struct Case {
        const char* Name;
        // The braces give first track, last track, first step, last step, both ends included: {0,
        // 1, 0, 2} is two tracks of three steps.
        StepSelection Selection;
        const char* Text;
    } cases[] = {
        {"one cell at step 0", StepSelection::Cell(0, 0), "1"},
        {"two tracks of three steps", {0, 1, 0, 2}, "1,3,0\n0,0,5"},
        {"an end mark inside", {1, 1, 1, 4}, "0,5,0,0"},
        {"values no key enters", {2, 2, 0, 1}, "200,254"},
        {"an empty track", {3, 3, 0, 2}, "0,0,0"},
        {"the last steps", {0, 1, 248, 249}, "6,7\n0,41"},
        {"all four tracks", {0, 3, 3, 3}, "9\n0\n0\n0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlockToText(song, c.Selection), c.Text) << c.Name;
    }
}

TEST(BlockText, ReadsBlocksAsCopiedOrAsATextEditorSavesThem) {
    struct Case {
        const char* Name;
        // Null stands for a text built in the loop below, because its length depends on
        // SongLength.
        const char* Text;
        Rows Expected;
    } cases[] = {
        {"one step", "7", {{7}}},
        {"two lines", "1,3,0\n0,0,5", {{1, 3, 0}, {0, 0, 5}}},
        {"a final newline", "1,3\n", {{1, 3}}},
        {"blank lines at the end", "1,3\n\n  \n", {{1, 3}}},
        {"carriage returns", "1,3\r\n4,5\r\n", {{1, 3}, {4, 5}}},
        {"spaces and tabs around values", " 1 ,\t3\n4, 5 ", {{1, 3}, {4, 5}}},
        {"the ends of the range", "0,255,41,42", {{0, 255, 41, 42}}},
        {"leading zeros", "007,0255", {{7, 255}}},
        {"four lines", "1\n2\n3\n4", {{1}, {2}, {3}, {4}}},
        {"a whole track", nullptr, {std::vector<std::uint8_t>(SongLength, 9)}},
    };
    for (const Case& c : cases) {
        // A std::string must not be constructed from a null pointer, so the null case starts out
        // empty.
        std::string text = c.Text != nullptr ? c.Text : "";
        if (c.Text == nullptr) {
            for (int i = 0; i < SongLength; ++i) {
                // The first value has no comma before it, giving exactly SongLength values, the
                // longest line that is accepted.
                text += (i > 0 ? ",9" : "9");
            }
        }
        const BlockTextResult result = ParseBlockText(text);
        EXPECT_EQ(result.Error, BlockTextError::None) << c.Name;
        EXPECT_EQ(result.Block.Rows, c.Expected) << c.Name;
    }
}

TEST(BlockText, RefusesTextsThatAreNoBlockAndSaysWhere) {
    std::string longLine = "1";
    // Counting from 1 to SongLength inclusive after the initial value gives SongLength + 1 values,
    // one more than a track holds.
    for (int i = 1; i <= SongLength; ++i) {
        longLine += ",1";
    }
    struct Case {
        const char* Name;
        std::string Text;
        BlockTextError Error;
        // Lines count from 1, and 0 means that the error has no place, as for an empty text.
        int Line;
        // Fields count from 1 within their line; 0 means the error concerns a whole line or the
        // whole text. In "1,,3" the empty field is number 2.
        int Field;
        const char* FieldText;
    } cases[] = {
        {"an empty clipboard", "", BlockTextError::Empty, 0, 0, ""},
        {"only white space", " \n\t\r\n", BlockTextError::Empty, 0, 0, ""},
        {"a word", "hello", BlockTextError::NotANumber, 1, 1, "hello"},
        {"a word in the second line", "1,2\n3,x", BlockTextError::NotANumber, 2, 2, "x"},
        {"a note name", "C,D", BlockTextError::NotANumber, 1, 1, "C"},
        {"an empty field", "1,,3", BlockTextError::NotANumber, 1, 2, ""},
        {"a trailing comma", "1,3,", BlockTextError::NotANumber, 1, 3, ""},
        {"a number with a word", "12ab", BlockTextError::NotANumber, 1, 1, "12ab"},
        {"a fraction", "1.5", BlockTextError::NotANumber, 1, 1, "1.5"},
        {"two numbers in a field", "1 2", BlockTextError::NotANumber, 1, 1, "1 2"},
        // A field is quoted with at most 40 characters, a UTF-8 sequence counting as one.
        {"a word of 40 letters", std::string(40, 'w'), BlockTextError::NotANumber, 1, 1,
         "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},
        {"a word of 50 MB", "1,2\n3," + std::string(50 << 20, 'w'), BlockTextError::NotANumber, 2,
         2, "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\u2026"},
        {"a long word of accented letters", "\u00e9" + std::string(60, 'x'),
         BlockTextError::NotANumber, 1, 1, "\u00e9xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026"},
        {"a huge number", std::string(1000, '9'), BlockTextError::OutOfRange, 1, 1,
         "9999999999999999999999999999999999999999\u2026"},
        {"256", "1,256", BlockTextError::OutOfRange, 1, 2, "256"},
        {"a negative value", "-1", BlockTextError::OutOfRange, 1, 1, "-1"},
        {"a huge value", "99999999999999999999999", BlockTextError::OutOfRange, 1, 1,
         "99999999999999999999999"},
        {"uneven lines", "1,2,3\n4,5", BlockTextError::UnevenLines, 2, 0, ""},
        {"an empty line inside", "1\n\n2", BlockTextError::UnevenLines, 2, 0, ""},
        {"five lines", "1\n2\n3\n4\n5", BlockTextError::TooManyLines, 5, 0, ""},
        {"more steps than a track", longLine, BlockTextError::TooManySteps, 1, 0, ""},
    };
    for (const Case& c : cases) {
        const BlockTextResult result = ParseBlockText(c.Text);
        EXPECT_EQ(result.Error, c.Error) << c.Name;
        EXPECT_EQ(result.Line, c.Line) << c.Name;
        EXPECT_EQ(result.Field, c.Field) << c.Name;
        EXPECT_EQ(result.Text, c.FieldText) << c.Name;
        // A refused text leaves no partial block, even when earlier lines were good, as in
        // "1,2\n3,x".
        EXPECT_TRUE(result.Block.Rows.empty()) << c.Name;
    }
}

TEST(BlockText, ACopiedBlockReadsBackAsItsSteps) {
    // In track 0 the counts 100 and 150 fill steps 0 to 249, so the single cell at step 249 holds
    // 41.
    const TSongPatterns song = Sketch({"0:1*100,41*150", "0:0,200,3", "", "5:254,13"});
    for (const StepSelection selection :
         {StepSelection{0, 3, 0, 249}, StepSelection{1, 3, 2, 7}, StepSelection::Cell(0, 249)}) {
        const BlockTextResult result = ParseBlockText(BlockToText(song, selection));
        ASSERT_EQ(result.Error, BlockTextError::None);
        // The sizes are asserted before the loops, since these index the parsed rows by the
        // selection's dimensions.
        ASSERT_EQ(result.Block.Tracks(), selection.Tracks());
        ASSERT_EQ(result.Block.Steps(), selection.Steps());
        for (int t = 0; t < selection.Tracks(); ++t) {
            for (int i = 0; i < selection.Steps(); ++i) {
                // The song is indexed from its own start, the parsed rows from the selection's
                // corner: for {1, 3, 2, 7}, row 0 value 0 is track 1 step 2.
                const std::uint8_t step = song[static_cast<std::size_t>(selection.FirstTrack + t)]
                                              [static_cast<std::size_t>(selection.FirstStep + i)];
                // End marks are the one value that doesn't survive the trip, because copying
                // writes them as rests.
                EXPECT_EQ(
                    result.Block.Rows[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)],
                    step == EndMark ? RestStep : step)
                    << "track " << selection.FirstTrack + t << " step " << selection.FirstStep + i;
            }
        }
    }
}

} // namespace
