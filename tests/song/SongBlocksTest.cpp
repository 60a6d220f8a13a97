/*
 * Tests the editing commands on blocks of steps: paste, clear, insert, remove and transpose, with
 * the selection they act on and the ends of tracks and songs. Songs are written as short texts
 * that Sketch turns into patterns, and Differences gives an empty string when two songs agree. In
 * these texts "5:7" puts value 7 at step 5, commas go on to the next steps and "0*13" repeats a
 * value; steps not named hold end marks. The tests are mostly tables of a song, a command's
 * arguments and the song wanted afterwards.
 */
#include "SongBlocks.h"

#include <gtest/gtest.h>

#include "SongSketch.h"

namespace {

using testsongs::Differences;
using testsongs::Sketch;
using Tracks = std::array<std::string, TrackCount>;

// A track ends at its first end mark: whatever a paste writes past a track's end lengthens the
// track up to it, with rests.
TEST(SongBlocks, PasteOverwritesItsRectangleAndFillsTheOtherTracksEmptyStepsWithRests) {
    struct Case {
        const char* Name;
        Tracks Song;
        // The first row goes into Track and the following rows into the tracks after it; rows past
        // the last track are dropped.
        std::vector<std::vector<std::uint8_t>> Rows;
        int Track;
        int Step;
        Tracks Wanted;
        // The step after the pasted block, limited to the song's 250 steps. A block of three at
        // step 10 gives 13, while four steps at 248 give 250 and lose the last two values.
        int End;
    } cases[] = {
        {"one step at step 0 of an empty song", {}, {{5}}, 0, 0, {"0:5", "0:0", "0:0", "0:0"}, 1},
        {"two tracks into Rear and Left",
         {},
         {{1, 3, 0}, {0, 0, 5}},
         1,
         10,
         {"0:0*13", "0:0*10,1,3,0", "0:0*12,5", "0:0*13"},
         13},
        {"over notes, keeping the other tracks' notes and rests",
         {"0:1,2,3", "0:4,0,4,4", "", "2:9"},
         {{8, 8}},
         0,
         1,
         {"0:1,8,8", "0:4,0,4,4", "0:0,0,0", "0:0,0,9"},
         3},
        {"an end mark after the block stays",
         {"0:1,2,3,4"},
         {{7}},
         0,
         1,
         {"0:1,7,3,4", "0:0,0", "0:0,0", "0:0,0"},
         2},
        {"past step 249 is left out",
         {"246:1,1,1,1"},
         {{6, 7, 8, 9}},
         0,
         248,
         {"0:0*246,1,1,6,7", "0:0*250", "0:0*250", "0:0*250"},
         250},
        {"at step 249",
         {},
         {{41}, {40}},
         2,
         249,
         {"0:0*250", "0:0*250", "0:0*249,41", "0:0*249,40"},
         250},
        {"below Right is left out",
         {},
         {{1, 2}, {3, 4}, {5, 6}},
         2,
         0,
         {"0:0,0", "0:0,0", "0:1,2", "0:3,4"},
         2},
        {"all four tracks",
         {"0:9*5", "0:9*5", "0:9*5", "0:9*5"},
         {{1}, {2}, {3}, {4}},
         0,
         4,
         {"0:9,9,9,9,1", "0:9,9,9,9,2", "0:9,9,9,9,3", "0:9,9,9,9,4"},
         5},
        {"an end mark typed into the text is pasted as a rest",
         {"0:1,1,1"},
         {{255}},
         0,
         1,
         {"0:1,0,1", "0:0,0", "0:0,0", "0:0,0"},
         2},
        {"a block of end marks past the end of the track",
         {"0:1"},
         {{255, 255}},
         0,
         3,
         {"0:1,0,0,0,0", "0:0*5", "0:0*5", "0:0*5"},
         5},
    };
    for (const Case& c : cases) {
        TSongPatterns song = Sketch(c.Song);
        const int end = PasteBlock(song, StepBlock{c.Rows}, c.Track, c.Step);
        // The wanted song covers all four tracks, so the rests added to tracks outside the block
        // are checked too.
        EXPECT_EQ(Differences(song, Sketch(c.Wanted)), "") << c.Name;
        EXPECT_EQ(end, c.End) << c.Name;
    }
}

TEST(SongBlocks, PasteOutsideTheSongChangesNothing) {
    const TSongPatterns before = Sketch({"0:1,2,3", "", "", ""});
    // The starts lie just outside the song on each side: tracks -1 and 4, steps -1 and 250. Step
    // 255 is further past the end.
    for (const auto& [track, step] : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, -1},
                                      std::pair{0, 250}, std::pair{0, 255}}) {
        TSongPatterns song = before;
        // A refused paste returns the step it was given, even a negative one.
        EXPECT_EQ(PasteBlock(song, StepBlock{{{5, 5}}}, track, step), step);
        EXPECT_EQ(Differences(song, before), "") << "track " << track << " step " << step;
    }
}

// The commands that act on a selection and nothing else, each with its cases.
using BlockCommand = void (*)(TSongPatterns&, const StepSelection&);
// A selection lists first track, last track, first step, last step, all inclusive: {0, 1, 1, 3}
// means steps 1 to 3 of tracks 0 and 1. Tracks left out of Song or Wanted are empty.
struct SelectionCase {
    const char* Name;
    Tracks Song;
    StepSelection Selection;
    Tracks Wanted;
};

// Runs a command on a fresh song for each case and compares the whole song, so a change outside
// the selection fails as well.
void RunCases(BlockCommand command, const std::vector<SelectionCase>& cases) {
    for (const SelectionCase& c : cases) {
        TSongPatterns song = Sketch(c.Song);
        command(song, c.Selection);
        EXPECT_EQ(Differences(song, Sketch(c.Wanted)), "") << c.Name;
    }
}

TEST(SongBlocks, ClearTurnsTheSelectedStepsIntoRests) {
    // Clearing past a track's end makes it longer, since the end marks before the selection turn
    // into rests: "0:1,2" cleared at step 5 becomes 1,2,0,0,0,0. Values that are not notes, such
    // as 200 and 254, are cleared too.
    RunCases(ClearToRests, {
                               {"one note", {"0:1,2,3"}, StepSelection::Cell(0, 1), {"0:1,0,3"}},
                               {"step 0", {"0:1,2"}, StepSelection::Cell(0, 0), {"0:0,2"}},
                               {"a block over an end mark",
                                {"0:1,2", "0:5,6,7,8"},
                                {0, 1, 1, 3},
                                {"0:1,0,0,0", "0:5,0,0,0"}},
                               {"the last steps of all tracks",
                                {"0:3*250", "", "249:4", "248:200,254"},
                                {0, 3, 248, 249},
                                {"0:3*248,0,0", "0:0*250", "0:0*250", "0:0*250"}},
                               {"past the end of a track, which grows up to the block",
                                {"0:1,2"},
                                StepSelection::Cell(0, 5),
                                {"0:1,2,0,0,0,0"}},
                           });
}

TEST(SongBlocks, InsertMakesRoomWithRestsAndDropsWhatMovesPastTheSong) {
    // As many rests go in as the selection has steps, in its tracks alone. Inserting steps 1 to 3
    // into 1,2,3 gives 1,0,0,0,2,3. In a full track the values pushed past step 249 are lost, and
    // an insertion beyond the end mark fills the gap with rests.
    RunCases(
        InsertSteps,
        {
            {"one rest at step 0 of a full track",
             {"0:1,2*248,3", "0:7"},
             StepSelection::Cell(0, 0),
             {"0:0,1,2*248", "0:7"}},
            {"the end mark moves later", {"0:1,2,3"}, StepSelection::Cell(0, 1), {"0:1,0,2,3"}},
            {"three rests in two tracks",
             {"0:1,2,3", "0:4,5", "0:6,6"},
             {0, 1, 1, 3},
             {"0:1,0,0,0,2,3", "0:4,0,0,0,5", "0:6,6"}},
            {"all four tracks at once",
             {"0:1", "0:2", "0:3", "0:4"},
             {0, 3, 0, 0},
             {"0:0,1", "0:0,2", "0:0,3", "0:0,4"}},
            {"at step 249", {"0:5*250"}, StepSelection::Cell(0, 249), {"0:5*249,0"}},
            {"two at step 248 drop the two last",
             {"0:5*248,6,7"},
             {0, 0, 248, 249},
             {"0:5*248,0,0"}},
            {"past the end mark", {"0:1"}, StepSelection::Cell(0, 3), {"0:1,0,0,0"}},
        });
}

TEST(SongBlocks, RemoveClosesTheGapAndEndsTheTracksEarlier) {
    // Later steps move down by the number removed, including those behind an end mark, and end
    // marks fill the steps freed at the end. Taking steps 1 to 3 out of "0:1,2,3 6:9" brings the 9
    // from step 6 to step 3, with the end marks of steps 4 and 5 now at 1 and 2.
    RunCases(RemoveSteps,
             {
                 {"step 0 of a full track",
                  {"0:1,2*248,3", "0:7"},
                  StepSelection::Cell(0, 0),
                  {"0:2*248,3", "0:7"}},
                 {"a note before the end mark", {"0:1,2,3"}, StepSelection::Cell(0, 1), {"0:1,3"}},
                 {"a block over the end mark",
                  {"0:1,2,3 6:9", "0:4,5,6,7"},
                  {0, 1, 1, 3},
                  {"0:1,255,255,9", "0:4"}},
                 {"all four tracks",
                  {"0:1,2", "0:3,4", "0:5,6", "0:7,8"},
                  {0, 3, 0, 0},
                  {"0:2", "0:4", "0:6", "0:8"}},
                 {"step 249", {"0:5*249,6"}, StepSelection::Cell(0, 249), {"0:5*249"}},
                 {"the whole song", {"0:5*250"}, {0, 0, 0, 249}, {""}},
             });
}

TEST(SongBlocks, TransposeMovesEveryNoteOrRefusesAndChangesNothing) {
    struct Case {
        const char* Name;
        Tracks Song;
        StepSelection Selection;
        int Semitones;
        Tracks Wanted;
        // False when a note would leave the range 1 to 41; then the song stays whole, including
        // notes that could have moved.
        bool Done;
        int Moved;
        // Track and step of the note that stopped the command, or -1 for both when it was carried
        // out.
        int RefusedTrack;
        int RefusedStep;
    } cases[] = {
        {"a semitone up", {"0:1,13,40"}, {0, 0, 0, 2}, 1, {"0:2,14,41"}, true, 3, -1, -1},
        {"a semitone down", {"0:2,13,41"}, {0, 0, 0, 2}, -1, {"0:1,12,40"}, true, 3, -1, -1},
        {"an octave up", {"0:1,29"}, {0, 0, 0, 1}, 12, {"0:13,41"}, true, 2, -1, -1},
        {"an octave down", {"0:13,41"}, {0, 0, 0, 1}, -12, {"0:1,29"}, true, 2, -1, -1},
        {"rests, end marks and other values stay",
         {"0:0,5,42,254 5:7", "0:3"},
         {0, 0, 0, 7},
         1,
         {"0:0,6,42,254 5:8", "0:3"},
         true,
         2,
         -1,
         -1},
        {"only the selected rectangle moves",
         {"0:5,5,5", "0:5,5,5", "0:5,5,5"},
         {1, 2, 1, 1},
         2,
         {"0:5,5,5", "0:5,7,5", "0:5,7,5"},
         true,
         2,
         -1,
         -1},
        {"step 249", {"249:20"}, StepSelection::Cell(0, 249), 12, {"249:32"}, true, 1, -1, -1},
        {"e'' cannot go up", {"0:1,41,5"}, {0, 0, 0, 2}, 1, {"0:1,41,5"}, false, 0, 0, 1},
        {"C cannot go down", {"0:5", "3:1"}, {0, 1, 0, 3}, -1, {"0:5", "3:1"}, false, 0, 1, 3},
        {"an octave too high", {"0:1,30"}, {0, 0, 0, 1}, 12, {"0:1,30"}, false, 0, 0, 1},
        {"an octave too low", {"0:20,12"}, {0, 0, 0, 1}, -12, {"0:20,12"}, false, 0, 0, 1},
        {"no notes at all", {"0:0,42"}, {0, 3, 0, 249}, 12, {"0:0,42"}, true, 0, -1, -1},
    };
    for (const Case& c : cases) {
        TSongPatterns song = Sketch(c.Song);
        const TransposeResult result = TransposeBlock(song, c.Selection, c.Semitones);
        EXPECT_EQ(Differences(song, Sketch(c.Wanted)), "") << c.Name;
        EXPECT_EQ(result.Done, c.Done) << c.Name;
        // The count of moved notes is compared just for commands that were carried out; the 0 in
        // the refused rows is a filler.
        if (c.Done) {
            EXPECT_EQ(result.Moved, c.Moved) << c.Name;
        }
        EXPECT_EQ(result.Track, c.RefusedTrack) << c.Name;
        EXPECT_EQ(result.Step, c.RefusedStep) << c.Name;
    }
}

TEST(SongBlocks, TrackAndSongEndAtTheFirstEndMark) {
    struct Case {
        const char* Name;
        Tracks Song;
        std::array<int, TrackCount> Ends;
        // The song is as long as its longest track: ends 2, 5, 0 and 1 give 5. Rests count towards
        // the length, but a note behind the first end mark does not.
        int SongEnd;
    } cases[] = {
        {"an empty song", {}, {0, 0, 0, 0}, 0},
        {"tracks of different lengths", {"0:1,2", "0:0*5", "", "0:3"}, {2, 5, 0, 1}, 5},
        {"notes after an end mark", {"0:1 5:2"}, {1, 0, 0, 0}, 1},
        {"a full track", {"", "0:4*250"}, {0, 250, 0, 0}, 250},
    };
    for (const Case& c : cases) {
        const TSongPatterns song = Sketch(c.Song);
        for (int t = 0; t < TrackCount; ++t) {
            EXPECT_EQ(TrackEnd(song, t), c.Ends[static_cast<std::size_t>(t)])
                << c.Name << ", track " << t;
        }
        EXPECT_EQ(SongEnd(song), c.SongEnd) << c.Name;
    }
}

TEST(StepSelection, SpansTwoCornersInEitherOrderWithinTheSong) {
    struct Case {
        // The corners are track, step, track, step, whereas a selection holds its two tracks first
        // and then its two steps. Corners (2, 9) and (1, 3) become tracks 1 to 2 and steps 3 to 9,
        // and corners outside the song are pulled to its nearest edge.
        std::array<int, 4> Corners;
        StepSelection Wanted;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{2, 9, 1, 3}, {1, 2, 3, 9}},
        {{3, 0, 0, 249}, {0, 3, 0, 249}},
        {{-1, -5, 7, 300}, {0, 3, 0, 249}},
    };
    for (const Case& c : cases) {
        const auto [a, b, x, y] = c.Corners;
        const StepSelection s = StepSelection::Spanning(a, b, x, y);
        EXPECT_EQ(s, c.Wanted) << a << "," << b << " " << x << "," << y;
        // Both ends are included, hence the 1: tracks 1 to 2 count as 2 and steps 3 to 9 as 7.
        EXPECT_EQ(s.Tracks(), c.Wanted.LastTrack - c.Wanted.FirstTrack + 1);
        EXPECT_EQ(s.Steps(), c.Wanted.LastStep - c.Wanted.FirstStep + 1);
        EXPECT_TRUE(s.Contains(s.FirstTrack, s.FirstStep));
        EXPECT_TRUE(s.Contains(s.LastTrack, s.LastStep));
        // One track past the last and one step before the first must be outside, even where that
        // lies beyond the song itself.
        EXPECT_FALSE(s.Contains(s.LastTrack + 1, s.LastStep));
        EXPECT_FALSE(s.Contains(s.FirstTrack, s.FirstStep - 1));
    }
}

} // namespace
