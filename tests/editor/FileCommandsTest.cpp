/*
 * Saves and loads songs through the form's buttons and real file dialogs, then compares the exact
 * bytes on disk with the pattern store, the grid cells and the tone length field. Songs are
 * entered by clicking piano keys or written as text files into a temporary folder that belongs to
 * the fixture. Failures don't open a box here: the base fixture's hook collects their messages in
 * Errors, which the tests compare whole. Grid column c shows step c - 1, and row r shows track r -
 * 1, so Cell(2, 2) is step 1 of Rear.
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

// False means that the attribute could not be changed, which the read-only test takes as a reason
// to skip.
bool SetImmutable(const QString& path, bool on) {
    return testfiles::SetImmutable(path.toStdString(), on);
}

// The file of a song with no notes: one line per track, holding the tone length 512 and then the
// steps up to the end mark 255. The comparison is by bytes, so the CR LF line ends and the quotes
// count too.
const std::string EmptySongFile = "[Patterns]\r\n"
                                  "pattern_0=\"512,255\"\r\n"
                                  "pattern_1=\"512,255\"\r\n"
                                  "pattern_2=\"512,255\"\r\n"
                                  "pattern_3=\"512,255\"\r\n";

} // namespace

class FileCommandsTest : public EditorTest {
  protected:
    // An immutable file cannot be deleted, so the attribute has to go before FFolder's destructor
    // removes the folder. TearDown also runs after a failed ASSERT, which a reset at the end of
    // the test body would not survive.
    void TearDown() override {
        if (!FImmutable.isEmpty())
            SetImmutable(FImmutable, false);
        EditorTest::TearDown();
    }

    QString Path(const QString& name) const { return FFolder.filePath(name); }

    // The dialog is answered from a timer while the click is still being handled, so the file can
    // be checked as soon as this returns.
    void Save(const QString& path) { SaveThroughDialog(*Form, path); }
    void Load(const QString& path) { LoadThroughDialog(*Form, path); }

    // Enters a short song: Front "C", "E", "G"; the other tracks rests.
    void EnterSong() {
        // With multiplier 1 a key fills a single step, so from edit point 0 the three keys store
        // 1, 5, 8 in steps 0 to 2 and leave the edit point at 3. The notes go to the selected
        // track at the current edit point; a caller that has moved either must put them back
        // first.
        SetMultiplier(1);
        for (TKeyPanel* key : {Form->Panel1, Form->Panel3, Form->Panel7})
            ClickKey(key);
    }

    QTemporaryDir FFolder;
    // Path of the file that TearDown must unlock; empty when there is none.
    QString FImmutable;
};

TEST_F(FileCommandsTest, SaveDialogWritesTheSong) {
    Save(Path("empty.snd"));
    EXPECT_EQ(ReadBytes(Path("empty.snd")), EmptySongFile);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();

    // A name without extension gets the sound file's.
    Save(Path("named"));
    EXPECT_EQ(ReadBytes(Path("named.snd")), EmptySongFile);
}

TEST_F(FileCommandsTest, CancelledDialogsDoNothing) {
    EnterSong();
    Form->Edit1->setText("77");
    const TSongPatterns before = SongPatterns;
    {
        // One cancel for each dialog, in the order of the clicks. The inner block ends the
        // answers' life, and their destructor fails the test if one of the two dialogs never
        // opened.
        ModalAnswers answers({CancelDialog(), CancelDialog()});
        QTest::mouseClick(Form->Button2, Qt::LeftButton);
        QTest::mouseClick(Form->Button3, Qt::LeftButton);
    }
    EXPECT_EQ(SongPatterns, before);
    EXPECT_EQ(Form->Edit1->text(), "77");
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_TRUE(QDir(FFolder.path()).isEmpty());
}

TEST_F(FileCommandsTest, SaveClearLoadGivesTheSongBack) {
    EnterSong();
    ClickCell(2, 2);
    ClickKey(Form->Panel23); // Rear step 1 "c'"
    Form->Edit1->setText("300");
    Save(Path("song.snd"));
    EXPECT_EQ(ReadBytes(Path("song.snd")), "[Patterns]\r\n"
                                           "pattern_0=\"300,1,5,8,255\"\r\n"
                                           "pattern_1=\"300,0,25,0,255\"\r\n"
                                           "pattern_2=\"300,0,0,0,255\"\r\n"
                                           "pattern_3=\"300,0,0,0,255\"\r\n");
    const TSongPatterns saved = SongPatterns;
    QStringList cells;
    // Four columns take in the three notes and the end mark after them.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            cells << Cell(c, r);

    QTest::mouseClick(Form->Button4, Qt::LeftButton);
    // A value other than the saved 300, so that the check below shows the load bringing it back.
    Form->Edit1->setText("1");
    const std::uint8_t editPoint = EditPoint;
    Load(Path("song.snd"));
    EXPECT_EQ(SongPatterns, saved);
    QStringList loaded;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            loaded << Cell(c, r);
    EXPECT_EQ(loaded, cells);
    EXPECT_EQ(Cell(1, 1), "C");
    EXPECT_EQ(Cell(2, 2), "c'");
    EXPECT_EQ(Form->Edit1->text(), "300");
    EXPECT_EQ(EditPoint, editPoint) << "loading leaves the edit point";
    EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 1) << "and the track";
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(FileCommandsTest, ShorterSongLeavesTheOldStepsAfterItsEndMarks) {
    // One click on the rest button now enters six steps, so Front holds 0 well past the end of the
    // shorter song loaded next.
    SetMultiplier(6);
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    WriteBytes(Path("short.snd"),
               "[Patterns]\r\npattern_0=\"512,10,255\"\r\npattern_1=\"512,255\"\r\n"
               "pattern_2=\"512,255\"\r\npattern_3=\"512,200,255\"\r\n");
    Load(Path("short.snd"));
    EXPECT_EQ(Cell(1, 1), "A");
    EXPECT_EQ(Cell(2, 1), "255");
    EXPECT_EQ(Cell(3, 1), "0") << "the old step after the new end mark";
    EXPECT_EQ(Cell(1, 4), "200") << "a value without a name shows as its number";
    EXPECT_EQ(SongPatterns[0][2], 0);
    EXPECT_EQ(Cell(3, 0), "2") << "the step numbers stay";

    // Saving stops at a track's first 255, so the old 0 that is still at step 2 of Front does not
    // get into the file.
    Save(Path("again.snd"));
    EXPECT_EQ(ReadBytes(Path("again.snd")),
              "[Patterns]\r\npattern_0=\"512,10,255\"\r\npattern_1=\"512,255\"\r\n"
              "pattern_2=\"512,255\"\r\npattern_3=\"512,200,255\"\r\n");
}

// Loading stores values as it reads them and stops at the first bad one, without rolling back. In
// the "bad field" case 13 and 14 replace steps 0 and 1, while step 2 keeps its 8. The message
// counts the tone length as value 1, which makes "bad" value 4. A missing file and a missing key
// both read as an empty value 1.
TEST_F(FileCommandsTest, LoadErrorsAreShownAndKeepWhatWasRead) {
    struct Case {
        const char* name;
        std::string content; // empty: no file
        QString error;
        std::vector<std::uint8_t> front; // steps 0..3 of Front afterwards
        QStringList frontCells;          // columns 1..4 of Front afterwards
        std::uint8_t rear0;
    };
    const std::vector<std::uint8_t> entered = {1, 5, 8, 255};
    const QStringList enteredCells = {"C", "E", "G", "255"};
    const Case cases[] = {
        {"missing file", "", "case-0.snd: pattern_0, value 1: '' is not a valid integer value",
         entered, enteredCells, 0},
        {"missing key pattern_2",
         "[Patterns]\r\npattern_0=\"9,41,255\"\r\npattern_1=\"9,3,255\"\r\n"
         "pattern_3=\"9,255\"\r\n",
         "case-1.snd: pattern_2, value 1: '' is not a valid integer value",
         {41, 255, 8, 255},
         {"e''", "255", "G", "255"},
         3},
        {"bad field in the middle",
         "[Patterns]\r\npattern_0=\"9,13,14,bad,15,255\"\r\npattern_1=\"9,255\"\r\n",
         "case-2.snd: pattern_0, value 4: 'bad' is not a valid integer value",
         {13, 14, 8, 255},
         {"c", "cis", "G", "255"},
         0},
        {"letters for the tone length", "[Patterns]\r\npattern_0=\"abc,1,255\"\r\n",
         "case-3.snd: pattern_0, value 1: 'abc' is not a valid integer value", entered,
         enteredCells, 0},
    };
    for (const Case& c : cases) {
        // The cases share one window, so each starts by clearing the song and going back to step 0
        // of Front, where EnterSong expects to type.
        Form->Button4->click();
        EditPoint = 0;
        Form->RadioGroup1->SetItemIndex(0);
        EnterSong();
        Form->Edit1->setText("512");
        Errors.clear();
        const QString path = Path(QString("case-%1.snd").arg(&c - cases));
        if (!c.content.empty())
            WriteBytes(path, c.content);
        Load(path);
        EXPECT_EQ(Errors, QStringList{c.error}) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(SongPatterns[0][i], c.front[i]) << c.name << " step " << i;
            EXPECT_EQ(Cell(i + 1, 1), c.frontCells[i]) << c.name << " step " << i;
        }
        EXPECT_EQ(SongPatterns[1][0], c.rear0) << c.name;
        EXPECT_EQ(SongPatterns[2][0], 0) << c.name << ": Left was never reached";
        EXPECT_EQ(Cell(1, 3), "0") << c.name;
        // The files that do have a valid tone length say 9, yet the field keeps 512 because the
        // load did not finish.
        EXPECT_EQ(Form->Edit1->text(), "512") << c.name << ": the tone length stays";
    }
    // The editor goes on after the errors.
    ClickKey(Form->Panel8);
    // The failed loads left the edit point at 3, so the next key overwrites the end mark there.
    EXPECT_EQ(SongPatterns[0][3], 10);
}

TEST_F(FileCommandsTest, FailedSaveShowsThePathAndChangesNothing) {
    WriteBytes(Path("plain"), "x");
    EnterSong();
    const TSongPatterns before = SongPatterns;
    // Two ways for the folder to be unusable: it does not exist, or its name belongs to an
    // ordinary file.
    for (const QString& path : {Path("missing/song.snd"), Path("plain/song.snd")}) {
        Errors.clear();
        Save(path);
        EXPECT_EQ(Errors, QStringList{"Unable to write to " + path}) << path.toStdString();
        EXPECT_EQ(SongPatterns, before) << path.toStdString();
        EXPECT_EQ(Cell(1, 1), "C");
    }
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
    EXPECT_EQ(ReadBytes(Path("plain")), "x");
}

TEST_F(FileCommandsTest, ReadOnlyFileIsNotSaved) {
    const std::string old = "[Patterns]\r\npattern_0=\"1,255\"\r\n";
    const QString path = Path("locked.snd");
    WriteBytes(path, old);
    // Root writes files whatever their mode; the immutable attribute stops root too.
    if (geteuid() == 0) {
        if (!SetImmutable(path, true))
            GTEST_SKIP() << "this file system cannot make a file read-only for root";
        // Noted only once the attribute is set, so that TearDown has something to undo exactly
        // when it must.
        FImmutable = path;
    } else {
        // The mode protects the file's content but not its name: the folder stays writable, so a
        // save that renamed a new file over this one would succeed. The test requires an error and
        // the old bytes instead.
        ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0444), 0);
    }
    EnterSong();
    const TSongPatterns before = SongPatterns;
    Save(path);
    EXPECT_EQ(Errors, QStringList{"Unable to write to " + path});
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(SongPatterns, before);
}
