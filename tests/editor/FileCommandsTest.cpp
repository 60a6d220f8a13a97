/*
 * Drives the editor's save and load commands through their dialogs and compares the bytes on disk,
 * the song store, the grid and the list of errors. Each test works in a temporary folder that its
 * fixture owns, so file names can repeat between tests. The failure tests first enter a known song
 * and then check that the failed command left it alone. Files are compared as raw bytes, so
 * separators, quotes and CR LF line ends are part of what is tested. A test that makes a file
 * immutable must record it in the fixture, whose teardown lifts the attribute.
 */
#include "EditorTestSupport.h"
#include "FileBytes.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

std::string ReadBytes(const QString& path) {
    return testfiles::ReadBytes(path.toStdString());
}

void WriteBytes(const QString& path, const std::string& bytes) {
    testfiles::WriteBytes(path.toStdString(), bytes);
}

bool SetImmutable(const QString& path, bool on) {
    return testfiles::SetImmutable(path.toStdString(), on);
}

// In each track the tone length comes first, then the steps, then the end mark 255. With no steps
// entered, 512 is followed at once by the end mark.
const std::string EmptySongFile = "[Patterns]\r\n"
                                  "pattern_0=\"512,255\"\r\n"
                                  "pattern_1=\"512,255\"\r\n"
                                  "pattern_2=\"512,255\"\r\n"
                                  "pattern_3=\"512,255\"\r\n";

} // namespace

class FileCommandsTest : public EditorTest {
  protected:
    void TearDown() override {
        // Must happen before FFolder is destroyed: an immutable file cannot be deleted, even by
        // root, and would stay behind with its folder. TearDown also runs after a failed ASSERT or
        // a skip.
        if (!FImmutable.isEmpty()) {
            SetImmutable(FImmutable, false);
        }
        EditorTest::TearDown();
    }

    QString Path(const QString& name) const { return FFolder.filePath(name); }

    void Save(const QString& path) { SaveThroughDialog(*FForm, path); }
    void Load(const QString& path) { LoadThroughDialog(*FForm, path); }

    // Enters a short song: Front "C", "E", "G"; the other tracks rests.
    void EnterSong() {
        SetMultiplier(1);
        // The panel numbers are not the notes: Panel1, Panel3 and Panel7 enter 1, 5 and 8.
        for (TKeyPanel* key : {FForm->Panel1, FForm->Panel3, FForm->Panel7}) {
            ClickKey(key);
        }
    }

    QTemporaryDir FFolder;
    // Path of the file whose immutable attribute is set; empty when there is none to lift.
    QString FImmutable;
};

TEST_F(FileCommandsTest, SaveDialogWritesTheSong) {
    Save(Path("empty.snd"));
    EXPECT_EQ(ReadBytes(Path("empty.snd")), EmptySongFile);
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();

    // A name without extension gets the sound file's.
    Save(Path("named"));
    EXPECT_EQ(ReadBytes(Path("named.snd")), EmptySongFile);
}

TEST_F(FileCommandsTest, CancelledDialogsDoNothing) {
    EnterSong();
    // Differs from the 512 of an empty song, so a cancelled load that reset the field would show.
    FForm->Edit1->setText("77");
    const TSongPatterns before = SongPatterns;
    {
        // One answer for each click below, in place before the clicks because a modal dialog holds
        // its click until it is closed.
        ModalAnswers answers({CancelDialog(), CancelDialog()});
        QTest::mouseClick(FForm->Button2, Qt::LeftButton);
        QTest::mouseClick(FForm->Button3, Qt::LeftButton);
    }
    EXPECT_EQ(SongPatterns, before);
    EXPECT_EQ(FForm->Edit1->text(), "77");
    EXPECT_TRUE(FErrors.isEmpty());
    EXPECT_TRUE(QDir(FFolder.path()).isEmpty());
}

TEST_F(FileCommandsTest, SaveClearLoadGivesTheSongBack) {
    EnterSong();
    // Column and row are one more than step and track: cell (2, 2) is step 1 of track 1, the
    // second value after the tone length in pattern_1.
    ClickCell(2, 2);
    ClickKey(FForm->Panel23); // Rear step 1 "c'"
    FForm->Edit1->setText("300");
    Save(Path("song.snd"));
    // Tracks with fewer notes hold rests, written as 0, so that all four end at the same step.
    EXPECT_EQ(ReadBytes(Path("song.snd")), "[Patterns]\r\n"
                                           "pattern_0=\"300,1,5,8,255\"\r\n"
                                           "pattern_1=\"300,0,25,0,255\"\r\n"
                                           "pattern_2=\"300,0,0,0,255\"\r\n"
                                           "pattern_3=\"300,0,0,0,255\"\r\n");
    const TSongPatterns saved = SongPatterns;
    QStringList cells;
    // Four columns cover the three steps and the end mark.
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            cells << Cell(c, r);
        }
    }

    QTest::mouseClick(FForm->Button4, Qt::LeftButton);
    FForm->Edit1->setText("1");
    // Read after the clear, so that the later comparison shows only what the load does to it.
    const std::uint8_t editPoint = EditPoint;
    Load(Path("song.snd"));
    EXPECT_EQ(SongPatterns, saved);
    QStringList loaded;
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            loaded << Cell(c, r);
        }
    }
    EXPECT_EQ(loaded, cells);
    EXPECT_EQ(Cell(1, 1), "C");
    EXPECT_EQ(Cell(2, 2), "c'");
    EXPECT_EQ(FForm->Edit1->text(), "300");
    EXPECT_EQ(EditPoint, editPoint) << "loading leaves the edit point";
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 1) << "and the track";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// A loaded song is the file's, whole: after a 32-step song, an 8-step one leaves nothing of the
// longer one behind its end marks, in the store or in the grid, and a note typed at an end mark
// brings nothing back.
TEST_F(FileCommandsTest, AShorterSongIsTheFilesSongWhole) {
    // Gives notes from 1 to 41 only, so none can be taken for a rest (0) or an end mark (255).
    // Track 3 starts at 15: its step 31 is (15 + 31) % 41 + 1 = 6.
    const auto track = [](int first, int steps) {
        std::string value = "\"512";
        for (int i = 0; i < steps; ++i) {
            value += "," + std::to_string((first + i) % 41 + 1);
        }
        return value + ",255\"";
    };
    const auto song = [&](int steps, const std::string& more = {}) {
        std::string file = "[Patterns]\r\n";
        for (int t = 0; t < 4; ++t) {
            file += "pattern_" + std::to_string(t) + "=" + track(t * 5, steps) + "\r\n";
        }
        return file + more;
    };
    WriteBytes(Path("long.snd"), song(32));
    // The second [Patterns] section has no pattern keys; the song must still come from the first.
    WriteBytes(Path("short.snd"), song(8, "[Patterns]\r\nignored=1\r\n"));
    Load(Path("long.snd"));
    // Without the long song really in the store, finding nothing left of it below would prove
    // nothing.
    ASSERT_EQ(SongPatterns[3][31], (15 + 31) % 41 + 1);
    Load(Path("short.snd"));
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(SongPatterns[t][i], (t * 5 + i) % 41 + 1) << "track " << t << " step " << i;
        }
        for (int i = 8; i < SongLength; ++i) {
            // ASSERT stops at the first leftover step instead of reporting hundreds.
            ASSERT_EQ(SongPatterns[t][i], 255) << "track " << t << " step " << i;
            // The grid has no column for step 249.
            if (i + 1 < SongLength) {
                ASSERT_EQ(Cell(i + 1, t + 1), "255") << "track " << t << " step " << i;
            }
        }
    }
    EXPECT_EQ(Cell(3, 0), "2") << "the step numbers stay";

    // A note at the end mark of Front: the song is nine steps long, no more.
    ClickCell(9, 1);
    ClickKey(FForm->Panel1);
    Save(Path("again.snd"));
    // Each track's eight steps, then the note or the rest that the others get, then the end.
    const auto nine = [&](int t, int step) {
        const std::string eight = track(t * 5, 8);
        // Cuts the five characters of the closing ,255" and puts one more step before a new end.
        // For track 0 and step 1, "512,1,2,3,4,5,6,7,8,255" becomes "512,1,2,3,4,5,6,7,8,1,255".
        return eight.substr(0, eight.size() - 5) + "," + std::to_string(step) + ",255\"";
    };
    const std::string expected = "[Patterns]\r\npattern_0=" + nine(0, 1) +
                                 "\r\npattern_1=" + nine(1, 0) + "\r\npattern_2=" + nine(2, 0) +
                                 "\r\npattern_3=" + nine(3, 0) + "\r\n";
    EXPECT_EQ(ReadBytes(Path("again.snd")), expected);
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// A file that gives no song changes nothing of the window's: the song, the grid, the Tone Length,
// the unsaved mark and the history stay as they were.
TEST_F(FileCommandsTest, LoadErrorsAreShownAndChangeNothing) {
    struct Case {
        const char* Name;
        std::string Content; // empty: no file
        QString Error;
    };
    const std::vector<std::uint8_t> entered = {1, 5, 8, 255};
    const QStringList enteredCells = {"C", "E", "G", "255"};
    // Errors count values from 1 with the tone length as the first, so in 9,13,14,bad the bad one
    // is value 4. A missing key reads as an empty value 1. The Sun audio content needs its
    // explicit length because it holds zero bytes, and the empty file holds a line end because an
    // empty Content means that no file is written.
    const Case cases[] = {
        {"missing file", "", "case-0.snd cannot be read: No such file or directory"},
        {"missing key pattern_2",
         "[Patterns]\r\npattern_0=\"9,41,255\"\r\npattern_1=\"9,3,255\"\r\n"
         "pattern_3=\"9,255\"\r\n",
         "case-1.snd: pattern_2, value 1: '' is not a valid integer value"},
        {"bad field in the middle",
         "[Patterns]\r\npattern_0=\"9,13,14,bad,15,255\"\r\npattern_1=\"9,255\"\r\n",
         "case-2.snd: pattern_0, value 4: 'bad' is not a valid integer value"},
        {"letters for the tone length", "[Patterns]\r\npattern_0=\"abc,1,255\"\r\n",
         "case-3.snd: pattern_0, value 1: 'abc' is not a valid integer value"},
        {"Sun audio", std::string(".snd\0\0\0\x18\0\0\0\x08\0\0\0\x02\0\0\x1f\x40\0\0\0\x01", 24),
         "case-4.snd is not a song of the Q-MV Soundfile Editor (it looks like Sun audio)"},
        {"no Patterns section", "[Sound Front]\r\nWaveform=sine\r\n",
         "case-5.snd is not a song of the Q-MV Soundfile Editor"},
        {"empty file", "\r\n", "case-6.snd is not a song of the Q-MV Soundfile Editor"},
    };
    for (const Case& c : cases) {
        // Every case starts at step 0 of track 0, so that EnterSong puts its notes where the
        // checks look.
        FForm->Button4->click();
        EditPoint = 0;
        FForm->RadioGroup1->SetItemIndex(0);
        EnterSong();
        FForm->Edit1->setText("512");
        FErrors.clear();
        // History and title are taken after the song is entered, so that only changes made by the
        // load count.
        const int steps = FForm->History->Stack().count();
        const QString title = FWindow->windowHandle()->title();
        // The pointer difference is the case's index. The expected errors contain it, so a case
        // inserted in the middle renumbers those after it.
        const QString path = Path(QString("case-%1.snd").arg(&c - cases));
        if (!c.Content.empty()) {
            WriteBytes(path, c.Content);
        }
        Load(path);
        EXPECT_EQ(FErrors, QStringList{c.Error}) << c.Name;
        // The file with the missing key has valid tracks before it: a load that stored tracks as
        // it read them would leave 41 in step 0 here and 3 in track 1.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(SongPatterns[0][i], entered[i]) << c.Name << " step " << i;
            EXPECT_EQ(Cell(i + 1, 1), enteredCells[i]) << c.Name << " step " << i;
        }
        EXPECT_EQ(SongPatterns[1][0], 0) << c.Name;
        EXPECT_EQ(Cell(1, 3), "0") << c.Name;
        EXPECT_EQ(FForm->Edit1->text(), "512") << c.Name << ": the tone length stays";
        EXPECT_EQ(FForm->History->Stack().count(), steps) << c.Name << ": no step of the history";
        EXPECT_EQ(FWindow->windowHandle()->title(), title) << c.Name;
        EXPECT_TRUE(FForm->History->FileName().empty()) << c.Name;
    }
    // The editor goes on after the errors.
    ClickKey(FForm->Panel8);
    // The three notes left the edit point at step 3, on the end mark, and the failed load did not
    // move it.
    EXPECT_EQ(SongPatterns[0][3], 10);
}

TEST_F(FileCommandsTest, FailedSaveShowsThePathAndChangesNothing) {
    WriteBytes(Path("plain"), "x");
    EnterSong();
    const TSongPatterns before = SongPatterns;
    // One path lacks its folder, the other uses a plain file as a folder. Both fail for root too,
    // whatever the permissions.
    for (const QString& path : {Path("missing/song.snd"), Path("plain/song.snd")}) {
        FErrors.clear();
        Save(path);
        EXPECT_EQ(FErrors, QStringList{"Unable to write to " + path}) << path.toStdString();
        EXPECT_EQ(SongPatterns, before) << path.toStdString();
        EXPECT_EQ(Cell(1, 1), "C");
    }
    // A failed save must neither create the folder nor touch the file in its way.
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
    EXPECT_EQ(ReadBytes(Path("plain")), "x");
}

TEST_F(FileCommandsTest, ReadOnlyFileIsNotSaved) {
    const std::string old = "[Patterns]\r\npattern_0=\"1,255\"\r\n";
    const QString path = Path("locked.snd");
    WriteBytes(path, old);
    // Root writes files whatever their mode; the immutable attribute stops root too.
    if (geteuid() == 0) {
        if (!SetImmutable(path, true)) {
            GTEST_SKIP() << "this file system cannot make a file read-only for root";
        }
        // Recorded as soon as the attribute is set, so that TearDown lifts it whatever the checks
        // below find.
        FImmutable = path;
    } else {
        ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0444), 0);
    }
    EnterSong();
    const TSongPatterns before = SongPatterns;
    Save(path);
    EXPECT_EQ(FErrors, QStringList{"Unable to write to " + path});
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(SongPatterns, before);
}
