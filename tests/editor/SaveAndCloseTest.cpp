#include "EditingTestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Question = "Save changes to the song?";

// A song file whose Rear, Left and Right tracks hold the steps others.
std::string SongFile(const std::string& toneLength, const std::string& front,
                     const std::string& others = "0,0,255") {
    std::string file = "[Patterns]\r\n";
    for (int t = 0; t < 4; ++t) {
        file += "pattern_" + std::to_string(t) + "=\"" + toneLength + "," +
                (t == 0 ? front : others) + "\"\r\n";
    }
    return file;
}

} // namespace

class SaveAndCloseTest : public EditingTest {
  protected:
    void EnterNotes() {
        for (TKeyPanel* key : {FForm->Panel1, FForm->Panel3}) {
            ClickKey(key);
        }
    }
    void Save() { TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_S)); }
    // Closes the window as the window manager does; the answers handle the boxes it opens.
    bool Close(std::deque<ModalAnswers::Action> answers) {
        ModalAnswers box(std::move(answers));
        return FWindow->close();
    }
    bool Modified() const { return FWindow->isWindowModified(); }
};

TEST_F(SaveAndCloseTest, SaveWritesTheFileLastSavedOrLoaded) {
    // With no file yet, Save asks for one as "Save to File" does.
    EnterNotes();
    {
        ModalAnswers answers({TypeFileName(Path("first.snd"))});
        Save();
    }
    EXPECT_EQ(ReadBytes(Path("first.snd")), SongFile("512", "1,5,255"));
    EXPECT_FALSE(Modified());

    // Then it writes there without asking, the same bytes as "Save to File".
    ClickKey(FForm->Panel7);
    EXPECT_TRUE(Modified());
    Save();
    SaveAs(Path("copy.snd"));
    EXPECT_EQ(ReadBytes(Path("first.snd")), SongFile("512", "1,5,8,255", "0,0,0,255"));
    EXPECT_EQ(ReadBytes(Path("copy.snd")), ReadBytes(Path("first.snd")));
    EXPECT_EQ(History().FileName(), Path("copy.snd").toStdString()) << "the file last saved";

    // After a load, the loaded file.
    WriteBytes(Path("loaded.snd"), "; kept\r\n" + SongFile("9", "10,255"));
    Load(Path("loaded.snd"));
    EXPECT_FALSE(Modified()) << "a loaded song is unchanged";
    ClickCell(2, 1);
    ClickKey(FForm->Panel2);
    Save();
    // The loaded song is the file's, whole: nothing of the song before it comes back after its
    // end mark.
    EXPECT_EQ(ReadBytes(Path("loaded.snd")), "; kept\r\n" + SongFile("9", "10,3,255"));

    // A load undone takes its file back with it: Save writes the song before it where that song
    // came from, and leaves the loaded file alone.
    const std::string loaded = ReadBytes(Path("loaded.snd"));
    WriteBytes(Path("other.snd"), SongFile("7", "20,255"));
    Load(Path("other.snd"));
    Undo();
    EXPECT_EQ(History().FileName(), Path("loaded.snd").toStdString());
    ClickKey(FForm->Panel4);
    Save();
    EXPECT_EQ(ReadBytes(Path("other.snd")), SongFile("7", "20,255"));
    EXPECT_NE(ReadBytes(Path("loaded.snd")), loaded);
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(SaveAndCloseTest, FailedSaveOrLoadLeavesTheSongUnsaved) {
    QDir(FFolder.path()).mkdir("gone");
    SaveAs(Path("gone/song.snd"));
    ASSERT_TRUE(QDir(Path("gone")).removeRecursively());
    EnterNotes();
    Save();
    EXPECT_EQ(FErrors, QStringList{"Unable to write to " + Path("gone/song.snd")})
        << "the error of Save to File";
    EXPECT_TRUE(Modified());

    // A load that stops at a bad field does not make its file the song's.
    WriteBytes(Path("bad.snd"), "[Patterns]\r\npattern_0=\"512,1,x\"\r\n");
    Load(Path("bad.snd"));
    EXPECT_TRUE(Modified());
    EXPECT_EQ(History().FileName(), Path("gone/song.snd").toStdString());
}

TEST_F(SaveAndCloseTest, ToneLengthThatCannotBeReadBackIsNotSaved) {
    WriteBytes(Path("old.snd"), SongFile("512", "255"));
    Load(Path("old.snd"));
    EnterNotes();
    const QString breaks = "a comma or a double quote in it would break the sound file.";
    const QString unreadable = "it is not a whole number, so the sound file could not be loaded "
                               "again.";
    const struct {
        QString Text;
        QString Why;
    } cases[] = {{"5,12", breaks},     {"5\"12", breaks},          {",", breaks},
                 {"512q", unreadable}, {"", unreadable},           {"1 2", unreadable},
                 {"0x", unreadable},   {"99999999999", unreadable}};
    for (const auto& c : cases) {
        FErrors.clear();
        FForm->Edit1->setText(c.Text);
        Save();
        // "Save to File" refuses before it asks for a name: no dialog opens.
        QTest::mouseClick(FForm->Button2, Qt::LeftButton);
        const QString error = "The Tone Length \"" + c.Text + "\" cannot be saved: " + c.Why;
        EXPECT_EQ(FErrors, (QStringList{error, error})) << c.Text.toStdString();
        EXPECT_EQ(ReadBytes(Path("old.snd")), SongFile("512", "255")) << c.Text.toStdString();
        EXPECT_TRUE(Modified()) << c.Text.toStdString();
    }
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files), QStringList{"old.snd"});
}

// Whatever the loader reads as an integer is saved as typed and loads back as its value.
TEST_F(SaveAndCloseTest, ToneLengthThatTheLoaderReadsIsSavedAsTyped) {
    WriteBytes(Path("old.snd"), SongFile("512", "255"));
    Load(Path("old.snd"));
    for (const auto& [text, loaded] : {std::pair{"-7", "65529"}, std::pair{" 40", "40"},
                                       std::pair{"$1F", "31"}, std::pair{"+0x10", "16"}}) {
        FErrors.clear();
        FForm->Edit1->setText(text);
        Save();
        EXPECT_EQ(FErrors, QStringList{}) << text;
        EXPECT_EQ(ReadBytes(Path("old.snd")), SongFile(text, "255")) << text;
        Load(Path("old.snd"));
        EXPECT_EQ(FErrors, QStringList{}) << text;
        EXPECT_EQ(FForm->Edit1->text(), loaded) << text;
    }
}

TEST_F(SaveAndCloseTest, ClosingAChangedSongAsksFirst) {
    struct Case {
        const char* Name;
        std::deque<ModalAnswers::Action> Answers;
        bool Closes;
        std::string File; // the file afterwards; empty: none
        QStringList Errors = {};
    };
    const std::string saved = SongFile("512", "1,5,255");
    // The cases that save nothing come first: once saved, the song has its file.
    const Case cases[] = {
        {"Cancel", {Answer(Question, QMessageBox::Cancel)}, false, ""},
        {"Discard", {Answer(Question, QMessageBox::Discard)}, true, ""},
        {"Save, its file dialog cancelled",
         {Answer(Question, QMessageBox::Save), CancelDialog()},
         false,
         ""},
        {"Save into a folder that is not there",
         {Answer(Question, QMessageBox::Save), TypeFileName(Path("none/new.snd"))},
         false,
         "",
         {"Unable to write to " + Path("none/new.snd")}},
        {"Save to a new file",
         {Answer(Question, QMessageBox::Save), TypeFileName(Path("new.snd"))},
         true,
         saved},
    };
    for (const Case& c : cases) {
        FErrors.clear();
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        FForm->Button4->click();
        EditPoint = 0;
        EnterNotes();
        const TSongPatterns song = SongPatterns;
        EXPECT_EQ(Close(c.Answers), c.Closes) << c.Name;
        EXPECT_NE(FWindow->isVisible(), c.Closes) << c.Name;
        EXPECT_EQ(SongPatterns, song) << c.Name << ": the song stays as it was";
        EXPECT_EQ(ReadBytes(Path("new.snd")), c.File) << c.Name;
        EXPECT_EQ(FErrors, c.Errors) << c.Name;
    }
}

TEST_F(SaveAndCloseTest, UnchangedSongClosesWithoutAQuestion) {
    struct Case {
        const char* Name;
        std::function<void()> Before;
    };
    const Case cases[] = {
        {"never changed", [] {}},
        {"changed and undone",
         [&] {
             EnterNotes();
             Undo();
             Undo();
         }},
        {"saved",
         [&] {
             EnterNotes();
             SaveAs(Path("saved.snd"));
         }},
        {"changed again and undone to the saved song",
         [&] {
             ClickKey(FForm->Panel8);
             Undo();
         }},
        {"a note that changes nothing",
         [&] {
             EditPoint = 0;
             ClickKey(FForm->Panel1);
         }},
    };
    for (const Case& c : cases) {
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        c.Before();
        EXPECT_FALSE(Modified()) << c.Name;
        // A question here would stay open unanswered, and ModalAnswers would not be done.
        EXPECT_TRUE(Close({})) << c.Name;
        EXPECT_FALSE(FWindow->isVisible()) << c.Name;
    }
}

TEST_F(SaveAndCloseTest, CtrlQAsksTooAndCancelKeepsThePreviewPlaying) {
    EnterNotes();
    SongPatterns[0].fill(255);
    std::fill_n(SongPatterns[0].begin(), 4, 10);
    QTimer::singleShot(50, FForm, [&] {
        ModalAnswers answers({Answer(Question, QMessageBox::Cancel)});
        TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Q));
    });
    QTest::mouseClick(FForm->Button6, Qt::LeftButton);
    EXPECT_TRUE(FWindow->isVisible());
    EXPECT_EQ(FForm->Label29->text(), "3") << "the preview played to the end of the track";
}

TEST_F(SaveAndCloseTest, TypedToneLengthIsAChangeToSaveOrUndo) {
    // Typed and the window closed at once, with the text still being edited.
    FForm->Edit1->setFocus();
    QTest::keyClick(FForm->Edit1, Qt::Key_End);
    QTest::keyClicks(FForm->Edit1, QStringLiteral("0"));
    EXPECT_TRUE(Modified()) << "the title marks the text while it is typed";
    QTest::keyClick(FForm->Edit1, Qt::Key_Backspace);
    EXPECT_FALSE(Modified()) << "typed back to the saved text";
    QTest::keyClicks(FForm->Edit1, QStringLiteral("0"));
    EXPECT_FALSE(Close({Answer(Question, QMessageBox::Cancel)})) << "asked, and Cancel keeps it";
    EXPECT_TRUE(FWindow->isVisible());

    // Its editing ended, it is one step that undo takes back.
    FForm->StringGrid1->setFocus();
    EXPECT_EQ(FForm->History->Stack().count(), 1);
    EXPECT_TRUE(Modified());
    Undo();
    EXPECT_EQ(FForm->Edit1->text(), QStringLiteral("512"));
    EXPECT_FALSE(Modified());

    // Typed and saved with Ctrl+S while still in the box, it is the saved song's, a step apart
    // from the one before: undo leaves the saved song, redo comes back to it.
    FForm->Edit1->setFocus();
    QTest::keyClick(FForm->Edit1, Qt::Key_End);
    QTest::keyClicks(FForm->Edit1, QStringLiteral("1"));
    SaveAs(Path("typed.snd"));
    FForm->Edit1->setFocus();
    QTest::keyClick(FForm->Edit1, Qt::Key_End);
    QTest::keyClicks(FForm->Edit1, QStringLiteral("2"));
    Save();
    EXPECT_NE(ReadBytes(Path("typed.snd")).find("\"51212,"), std::string::npos);
    EXPECT_FALSE(Modified());
    FForm->StringGrid1->setFocus();
    Undo();
    EXPECT_EQ(FForm->Edit1->text(), QStringLiteral("5121"));
    EXPECT_TRUE(Modified());
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(FForm->Edit1->text(), QStringLiteral("51212"));
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(Close({}));
}
