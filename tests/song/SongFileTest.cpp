/*
 * Tests the song file format through SaveSong and LoadSong: four keys pattern_0 to pattern_3 in a
 * [Patterns] section, each with the tone length, the steps and, for a track shorter than 250
 * steps, the end mark 255. The fixture loads into FSong and records the cell texts that LoadSong
 * reports, so a test can check both the values and the texts. Many tests put marker values in
 * FSong before loading to see which steps a load leaves alone. Others compare the saved bytes
 * exactly, including the line ends and encoding of files that already exist.
 */
#include "SongFile.h"

#include "Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FileBytes.h"
#include "Utf16Text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

// Just the 250 playable steps get end marks; the spare entries 250 to 254 keep 0, which later
// checks use to see that nothing was written there.
TSongPatterns EmptySong() {
    TSongPatterns song{};
    for (auto& track : song) {
        std::fill(track.begin(), track.begin() + SongLength, EndMark);
    }
    return song;
}

// The cells a load wrote, by (column, row).
using Cells = std::map<std::pair<int, int>, std::string>;

// GoogleTest builds a new fixture for each test, so a test starts with its own folder, an empty
// song and no recorded cells.
class SongFileTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const {
        return FFolder.filePath(QString::fromStdString(name)).toStdString();
    }

    // Loads path into Song, collecting the cells; returns the error message, empty on success.
    std::string Load(const std::string& path) {
        try {
            // LoadSong fills FSong and reports cells as it goes, but FToneLength is assigned after
            // it returns. When it throws, the tone length keeps its former value while tracks
            // already read stay changed.
            FToneLength = LoadSong(platform::TIniFile(path), FSong,
                                   [this](int c, int r, const std::string& text) {
                                       // The column is the step plus 1 and the row is the track
                                       // plus 1, so step 0 of track 0 is reported at (1, 1).
                                       FWritten[{c, r}] = text;
                                   });
        } catch (const platform::EConvertError& error) {
            // Just conversion errors become text; any other exception leaves Load and fails the
            // test.
            return error.what();
        }
        return {};
    }

    // Repeated calls write over the same file, so a test can load several contents in turn.
    std::string LoadText(const std::string& content) {
        const std::string path = Path("hand-made.snd");
        WriteBytes(path, content);
        return Load(path);
    }

    std::string WrittenAt(int c, int r) const {
        // The fixed text tells a cell that was not reported from one reported with an empty text.
        const auto cell = FWritten.find({c, r});
        return cell != FWritten.end() ? cell->second : "(not written)";
    }

    // QTemporaryDir removes the folder and its files when the fixture is destroyed.
    QTemporaryDir FFolder;
    TSongPatterns FSong = EmptySong();
    Cells FWritten;
    std::uint16_t FToneLength = 0;
};

} // namespace

TEST_F(SongFileTest, WorkedExamplesAreWrittenByteForByte) {
    TSongPatterns song = EmptySong();
    // The last two tracks hold three rests and not nothing: a rest is a step and must be saved as
    // 0, unlike the end mark that follows.
    const std::uint8_t tracks[4][3] = {{1, 5, 8}, {25, 27, 29}, {0, 0, 0}, {0, 0, 0}};
    for (int t = 0; t < 4; ++t) {
        std::copy(std::begin(tracks[t]), std::end(tracks[t]), song[t].begin());
    }
    // Steps 250..254 and everything after an end mark stay out of the file.
    song[0][4] = 12;
    // The 12 above lies behind the end mark at step 3, and this 3 lies past the last playable
    // step; neither may appear in the file.
    song[1][252] = 3;

    platform::TIniFile three(Path("three.snd"));
    SaveSong(three, song, "512");
    const std::string expected = "[Patterns]\r\n"
                                 "pattern_0=\"512,1,5,8,255\"\r\n"
                                 "pattern_1=\"512,25,27,29,255\"\r\n"
                                 "pattern_2=\"512,0,0,0,255\"\r\n"
                                 "pattern_3=\"512,0,0,0,255\"\r\n";
    EXPECT_EQ(expected.size(), 123u);
    EXPECT_EQ(ReadBytes(Path("three.snd")), expected);

    platform::TIniFile empty(Path("empty.snd"));
    SaveSong(empty, EmptySong(), "512");
    EXPECT_EQ(ReadBytes(Path("empty.snd")), "[Patterns]\r\n"
                                            "pattern_0=\"512,255\"\r\n"
                                            "pattern_1=\"512,255\"\r\n"
                                            "pattern_2=\"512,255\"\r\n"
                                            "pattern_3=\"512,255\"\r\n");
    EXPECT_EQ(ReadBytes(Path("empty.snd")).size(), 96u);
}

TEST_F(SongFileTest, SaveThenLoadGivesTheSongBack) {
    TSongPatterns song = EmptySong();
    for (int i = 0; i < 40; ++i) {
        // Gives the values 0 to 39 in steps 0 to 39, leaving the end mark at step 40.
        song[0][i] = static_cast<std::uint8_t>(i % 42);
    }
    song[1][0] = 41;
    song[2].fill(7); // no end mark at all
    song[3][0] = 255;
    platform::TIniFile ini(Path("round.snd"));
    SaveSong(ini, song, "1234");

    // Zeroing the whole song first makes sure that the end marks found after the load came from
    // the file and were not there before.
    FSong.fill({});
    ASSERT_EQ(Load(Path("round.snd")), "");
    EXPECT_EQ(FToneLength, 1234);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < SongLength; ++i) {
            ASSERT_EQ(FSong[t][i], song[t][i]) << "track " << t << " step " << i;
            ASSERT_EQ(WrittenAt(i + 1, t + 1), StepText(song[t][i]))
                << "track " << t << " step " << i;
            // The check stops after the end mark has been compared, because the load stops there
            // too; the saved song still has end marks in later steps where FSong holds 0.
            if (song[t][i] == EndMark) {
                break;
            }
        }
    }
    EXPECT_EQ(FSong[0][41], 0) << "after the end mark nothing was read";
    EXPECT_EQ(FSong[2][250], 0) << "a track without end mark stops after 250 steps";
    // Column 251 and row 3 stand for step 250 of track 2, the first step past the song.
    EXPECT_EQ(FWritten.count(std::make_pair(251, 3)), 0u);
}

TEST_F(SongFileTest, TrackOf250StepsHasNoEndMark) {
    TSongPatterns song = EmptySong();
    song[1].fill(3);
    platform::TIniFile ini(Path("full.snd"));
    SaveSong(ini, song, "512");
    // A second TIniFile reads the value from disk, so this checks what was saved and not what the
    // first object may still hold.
    const std::string value =
        platform::TIniFile(Path("full.snd")).ReadString("Patterns", "pattern_1", "");
    std::string expected = "512";
    for (int i = 0; i < 250; ++i) {
        expected += ",3";
    }
    EXPECT_EQ(value, expected);

    // The marker 99 differs from the saved 3 and from 0, so the spare entries 250 to 254 show that
    // the load wrote exactly 250 steps.
    FSong[1].fill(99);
    ASSERT_EQ(Load(Path("full.snd")), "");
    for (int i = 0; i < 250; ++i) {
        ASSERT_EQ(FSong[1][i], 3) << i;
    }
    for (int i = 250; i < 255; ++i) {
        EXPECT_EQ(FSong[1][i], 99) << i;
    }
}

TEST_F(SongFileTest, ToneLengthIsSavedAsTypedAndLoadedAs16Bits) {
    struct Case {
        const char* Text;
        const char* Error; // of the load, empty when it loads
        std::uint16_t ToneLength;
        std::uint8_t FirstStep;
    };
    // The load keeps the low 16 bits of the tone length: 70000 - 65536 = 4464, and -1 becomes
    // 65535. Saving does not check the text, so "5,12" yields the value "5,12,255", which loads as
    // tone length 5 with 12 as the first step.
    const Case cases[] = {
        {"512", "", 512, 255},
        {"", "'' is not a valid integer value", 0, 0},
        {"letters", "'letters' is not a valid integer value", 0, 0},
        {"5,12", "", 5, 12},
        {"70000", "", 4464, 255},
        {"-1", "", 65535, 255},
        {"0", "", 0, 255},
        {"65535", "", 65535, 255},
    };
    for (const Case& c : cases) {
        // The position of the case in the array numbers its file, so no case saves over the file
        // of another.
        const std::string path = Path(std::string("tone-") + std::to_string(&c - cases) + ".snd");
        platform::TIniFile ini(path);
        EXPECT_NO_THROW(SaveSong(ini, EmptySong(), c.Text)) << c.Text;
        EXPECT_EQ(ini.ReadString("Patterns", "pattern_0", ""), std::string(c.Text) + ",255")
            << c.Text;
        FSong = EmptySong();
        // Markers for the failing cases: the tone length is read before any step, so a bad one
        // must leave this 77, the recorded cells and the 9 as they are.
        FSong[0][0] = 77;
        FWritten.clear();
        FToneLength = 9;
        EXPECT_EQ(Load(path), c.Error) << c.Text;
        if (*c.Error != '\0') {
            EXPECT_EQ(FSong[0][0], 77) << c.Text << ": nothing changed";
            EXPECT_TRUE(FWritten.empty()) << c.Text;
            EXPECT_EQ(FToneLength, 9) << c.Text;
            // For a failing case the last two columns are fillers, so the comparisons below are
            // skipped.
            continue;
        }
        EXPECT_EQ(FToneLength, c.ToneLength) << c.Text;
        EXPECT_EQ(FSong[0][0], c.FirstStep) << c.Text;
    }
}

TEST_F(SongFileTest, BadValuesStopTheLoadWhereTheyStand) {
    struct Case {
        const char* Name;
        std::string Content;
        std::string Error;
        std::vector<std::pair<int, std::vector<std::uint8_t>>> Loaded; // track, its first steps
        int UntouchedFrom;                                             // first track left as it was
    };
    // A correct value for the tracks around the bad one, with steps 1, 2 and the end mark.
    const std::string good = "\"512,1,2,255\"";
    // A load is not undone when it fails: the steps before the bad field stay loaded and the rest
    // keep their values. With "512,4,5,x,6,255" steps 0 and 1 become 4 and 5, and step 2 and the
    // tracks after it are untouched. A missing key reads as an empty text and fails like an empty
    // value.
    const Case cases[] = {
        {"missing key pattern_2",
         "[Patterns]\r\npattern_0=" + good + "\r\npattern_1=\"512,3,255\"\r\npattern_3=" + good +
             "\r\n",
         "'' is not a valid integer value",
         {{0, {1, 2, 255}}, {1, {3, 255}}},
         2},
        {"empty value", "[Patterns]\r\npattern_0=\r\n", "'' is not a valid integer value", {}, 0},
        {"tone length alone",
         "[Patterns]\r\npattern_0=\"512\"\r\n",
         "'' is not a valid integer value",
         {},
         0},
        {"tone length and comma",
         "[Patterns]\r\npattern_0=\"512,\"\r\n",
         "'' is not a valid integer value",
         {},
         0},
        {"other section only",
         "[Other]\r\npattern_0=" + good + "\r\n",
         "'' is not a valid integer value",
         {},
         0},
        {"bad field in the middle",
         "[Patterns]\r\npattern_0=" + good + "\r\npattern_1=\"512,4,5,x,6,255\"\r\n",
         "'x' is not a valid integer value",
         {{0, {1, 2, 255}}, {1, {4, 5}}},
         2},
        {"empty field in the middle",
         "[Patterns]\r\npattern_0=\"512,4,,6,255\"\r\n",
         "'' is not a valid integer value",
         {{0, {4}}},
         1},
        {"trailing blank",
         "[Patterns]\r\npattern_0=\"512,4 ,255\"\r\n",
         "'4 ' is not a valid integer value",
         {},
         0},
    };
    for (const Case& c : cases) {
        FSong = EmptySong();
        // These markers sit where some cases stop, at step 1 of track 0 and step 2 of track 1.
        // They differ from the end marks around them, so a stray write of 255 there would be seen.
        FSong[0][1] = 88;
        FSong[1][2] = 88;
        FWritten.clear();
        const TSongPatterns before = FSong;
        EXPECT_EQ(LoadText(c.Content), c.Error) << c.Name;
        for (const auto& [t, steps] : c.Loaded) {
            for (std::size_t i = 0; i < steps.size(); ++i) {
                EXPECT_EQ(FSong[t][i], steps[i]) << c.Name << " track " << t << " step " << i;
                EXPECT_EQ(WrittenAt(static_cast<int>(i) + 1, t + 1), StepText(steps[i]))
                    << c.Name << " track " << t << " step " << i;
            }
            // Goes up to 255 entries, beyond the playable 250, so writes into the spare entries
            // would be caught too.
            for (std::size_t i = steps.size(); i < 255; ++i) {
                EXPECT_EQ(FSong[t][i], before[t][i]) << c.Name << " track " << t << " step " << i;
            }
        }
        for (int t = c.UntouchedFrom; t < 4; ++t) {
            EXPECT_EQ(FSong[t], before[t]) << c.Name << " track " << t;
        }
    }
    // A file that does not exist behaves like one without the keys: the load fails on the empty
    // tone length.
    EXPECT_EQ(Load(Path("no-such-file.snd")), "'' is not a valid integer value");
}

TEST_F(SongFileTest, FieldsAreCutToEightBits) {
    // Steps keep their low 8 bits: 256 becomes 0, 300 becomes 300 - 256 = 44, and -1 becomes 255,
    // which ends the track before the 9. A dollar sign marks hexadecimal, so $29 is 2 * 16 + 9 =
    // 41.
    ASSERT_EQ(LoadText("[Patterns]\r\n"
                       "pattern_0=\"512,256,300,-1,9\"\r\n"
                       "pattern_1=512,10,$29,255\r\n"
                       "pattern_2=\"512, 7,255\"\r\n"
                       "pattern_3=\"512,255\"\r\n"),
              "");
    EXPECT_EQ(FSong[0][0], 0) << "256 is a rest";
    EXPECT_EQ(FSong[0][1], 44);
    EXPECT_EQ(WrittenAt(2, 1), "44");
    EXPECT_EQ(FSong[0][2], 255) << "-1 is an end mark";
    EXPECT_EQ(WrittenAt(3, 1), "255");
    EXPECT_EQ(FSong[0][3], 255) << "nothing after the end mark was read";
    EXPECT_EQ(FSong[1][0], 10) << "a value without quotes";
    EXPECT_EQ(FSong[1][1], 41) << "hexadecimal";
    // The reported cell holds the name of note 41, whereas 44 above, which is not a note, appears
    // as its number.
    EXPECT_EQ(WrittenAt(2, 2), "e''");
    EXPECT_EQ(FSong[2][0], 7) << "a leading blank";
}

TEST_F(SongFileTest, LastFieldWithoutEndMarkEndsTheTrack) {
    // The marker 66 is no end mark, so it shows that a value running out of fields ends the
    // reading without an end mark being added.
    FSong[0].fill(66);
    ASSERT_EQ(LoadText("[Patterns]\r\npattern_0=\"512,1,2\"\r\npattern_1=\"512,255\"\r\n"
                       "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n"),
              "");
    EXPECT_EQ(FSong[0][0], 1);
    EXPECT_EQ(FSong[0][1], 2);
    for (int i = 2; i < 255; ++i) {
        ASSERT_EQ(FSong[0][i], 66) << "step " << i << " kept its value";
    }
    // Column 3 of row 1 is step 2 of track 0, the first one without a field.
    EXPECT_EQ(FWritten.count(std::make_pair(3, 1)), 0u);
}

TEST_F(SongFileTest, LongTrackValueStopsAfter250Fields) {
    std::string value = "\"512";
    // Makes 300 steps, 50 more than a track can play and 45 more than its array has room for, so
    // the limit also keeps the load within the array.
    for (int i = 0; i < 300; ++i) {
        value += ",5";
    }
    value += "\"";
    ASSERT_EQ(LoadText("[Patterns]\r\npattern_0=" + value +
                       "\r\npattern_1=\"1,255\"\r\npattern_2=\"1,255\"\r\npattern_3=\"3,255\"\r\n"),
              "");
    EXPECT_EQ(FSong[0][249], 5);
    EXPECT_EQ(FSong[0][250], 0);
    // The four keys carry tone lengths 512, 1, 1 and 3 here, and the one read last is returned.
    EXPECT_EQ(FToneLength, 3) << "the tone length of the last track";
}

TEST_F(SongFileTest, SavingKeepsTheRestOfAnExistingFile) {
    const std::string path = Path("shared.snd");
    // The file already has pattern_1 and a foreign key between two other sections. Saving must
    // replace pattern_1 where it stands and add the three missing keys at the end of [Patterns],
    // before [Last], not at the end of the file.
    WriteBytes(path,
               "[Other]\r\nx=1\r\n[Patterns]\r\npattern_1=old\r\nfoo=bar\r\n[Last]\r\ny=2\r\n");
    platform::TIniFile ini(path);
    SaveSong(ini, EmptySong(), "512");
    EXPECT_EQ(ReadBytes(path), "[Other]\r\nx=1\r\n"
                               "[Patterns]\r\npattern_1=\"512,255\"\r\nfoo=bar\r\n"
                               "pattern_0=\"512,255\"\r\npattern_2=\"512,255\"\r\n"
                               "pattern_3=\"512,255\"\r\n"
                               "[Last]\r\ny=2\r\n");
}

TEST_F(SongFileTest, FailedWriteNamesThePath) {
    // A plain file used as a folder makes the second path impossible to write, while the first one
    // fails because its folder does not exist.
    WriteBytes(Path("plain"), "x");
    for (const std::string& path : {Path("missing/song.snd"), Path("plain/song.snd")}) {
        // Creating the object must not raise for such a path; the error is expected from SaveSong,
        // which is why just that call is inside the try block.
        platform::TIniFile ini(path);
        try {
            SaveSong(ini, EmptySong(), "512");
            ADD_FAILURE() << "no error writing " << path;
        } catch (const platform::EIniFileException& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
        }
    }
}

// Files made by hand or on Windows: each loads, and saving a changed song over it changes only
// the four key lines, each now ending CR LF, so the file keeps its mark and its encoding, and
// every other line keeps its bytes and its line end.
TEST_F(SongFileTest, HandMadeFilesLoadAndKeepTheirKindWhenSavedOver) {
    // Plain means UTF-8 without a mark at the start of the file.
    enum class FileKind { Utf8Mark, Utf16, Plain };
    struct Case {
        const char* Name;
        FileKind Kind;
        std::array<const char*, 6> EndsBefore; // of the header, the four keys, and [Other]
        std::array<const char*, 6> EndsAfter;
    };
    // A changed key line ends at its first CR and is written with CR LF. For "\r\r\n" the
    // remaining "\r\n" is kept as an empty line, which gives "\r\n\r\n". The header and the
    // [Other] line are not rewritten, so their ends stay the same in all the cases.
    const Case cases[] = {
        {"UTF-8 with its mark",
         FileKind::Utf8Mark,
         {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"},
         {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}},
        {"UTF-16 LE with its mark",
         FileKind::Utf16,
         {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"},
         {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}},
        {"CR-only line ends",
         FileKind::Plain,
         {"\r", "\r", "\r", "\r", "\r", "\r"},
         {"\r", "\r\n", "\r\n", "\r\n", "\r\n", "\r"}},
        {"CR CR LF line ends",
         FileKind::Plain,
         {"\r\r\n", "\r\r\n", "\r\r\n", "\r\r\n", "\r\r\n", "\r\r\n"},
         {"\r\r\n", "\r\n\r\n", "\r\n\r\n", "\r\n\r\n", "\r\n\r\n", "\r\r\n"}},
        {"one stray CR between two lines",
         FileKind::Plain,
         {"\r\n", "\r\n", "\r", "\r\n", "\r\n", "\r\n"},
         {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}},
    };
    // The file of a song whose tracks have the given values, with the given line ends.
    const auto file = [](FileKind kind, const std::array<std::string, 4>& values,
                         const std::array<const char*, 6>& ends) {
        std::string text = std::string("[Patterns]") + ends[0];
        for (int t = 0; t < 4; ++t) {
            text += "pattern_" + std::to_string(t) + "=\"" + values[t] + "\"" + ends[t + 1];
        }
        // The last line has no line end, and saving must not add one.
        text += std::string("[Other]") + ends[5] + "keep=";
        // The value of the other key is an "ä", in the file's own encoding.
        if (kind == FileKind::Utf16) {
            // Copying char by char into 32-bit characters is correct just for ASCII, which the
            // text is up to here; the "ä" is therefore added as a code point.
            return testfiles::Utf16LeFile(std::u32string(text.begin(), text.end()) + U"\u00e4");
        }
        // EF BB BF is the UTF-8 byte order mark and C3 A4 is "ä" in UTF-8.
        return (kind == FileKind::Utf8Mark ? "\xEF\xBB\xBF" : "") + text + "\xC3\xA4";
    };
    const std::array<std::string, 4> before = {"512,1,5,8,255", "512,25,27,29,255", "512,0,0,0,255",
                                               "512,0,0,0,255"};
    // Differs from the first set in the tone length of all four keys and in step 1 of track 0, now
    // 12, matching the change made to the song below.
    const std::array<std::string, 4> after = {"600,1,12,8,255", "600,25,27,29,255", "600,0,0,0,255",
                                              "600,0,0,0,255"};
    for (const Case& c : cases) {
        const std::string path = Path("hand-made.snd");
        WriteBytes(path, file(c.Kind, before, c.EndsBefore));
        FSong = EmptySong();
        ASSERT_EQ(Load(path), "") << c.Name;
        EXPECT_EQ(FToneLength, 512) << c.Name;
        const std::uint8_t front[] = {1, 5, 8, 255};
        const std::uint8_t rear[] = {25, 27, 29, 255};
        EXPECT_TRUE(std::equal(std::begin(front), std::end(front), FSong[0].begin())) << c.Name;
        EXPECT_TRUE(std::equal(std::begin(rear), std::end(rear), FSong[1].begin())) << c.Name;

        // Taken from the loaded song, so the save below writes back what the load understood, with
        // one step altered.
        TSongPatterns changed = FSong;
        changed[0][1] = 12;
        platform::TIniFile ini(path);
        SaveSong(ini, changed, "600");
        // Compares the whole file, so a lost mark, a changed encoding or a touched foreign line
        // fails here.
        EXPECT_EQ(ReadBytes(path), file(c.Kind, after, c.EndsAfter)) << c.Name;

        // Clears the song again, so the second load must bring the steps from the saved file.
        FSong = EmptySong();
        ASSERT_EQ(Load(path), "") << c.Name;
        EXPECT_EQ(FToneLength, 600) << c.Name;
        for (int t = 0; t < 4; ++t) {
            // Four entries cover the three steps of a track and its end mark.
            EXPECT_TRUE(std::equal(changed[t].begin(), changed[t].begin() + 4, FSong[t].begin()))
                << c.Name << " track " << t;
        }
    }
}
