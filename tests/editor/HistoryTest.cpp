/*
 * Exercises undo and redo through the editor's own window: the tests make changes with clicks,
 * keys and actions, then step the undo stack back and forth. Views of the song taken before and
 * after a change are the yardstick: undo must restore the first and redo the second. The number of
 * entries on the stack tells one change from none or several, so it has to be read after the
 * setup, which adds entries of its own. The last test holds the menus' shortcuts, the help text
 * and the window title against the same commands.
 */
#include "EditingTestSupport.h"

#include <QTimer>
#include <optional>

class HistoryTest : public EditingTest {
  protected:
    // A small song to change: Front "C" "E" "G", the others rests.
    void EnterSong() {
        // Clearing first gives the same start whatever an earlier case left in the song. The notes
        // land on steps 0, 1 and 2 only while the multiplier is 1, so a case that changes it has
        // to set it back.
        FForm->Button4->click();
        ClickCell(1, 1);
        for (TKeyPanel* key : {FForm->Panel1, FForm->Panel3, FForm->Panel7}) {
            ClickKey(key);
        }
    }
};

TEST_F(HistoryTest, EveryChangeIsOneStepThatUndoAndRedoTakeBackAndForth) {
    WriteBytes(Path("song.snd"), "[Patterns]\r\npattern_0=\"77,10,12,255\"\r\n"
                                 "pattern_1=\"77,13,255\"\r\npattern_2=\"77,255\"\r\n"
                                 "pattern_3=\"300,41,41,41,41,41,255\"\r\n");
    struct Case {
        const char* Name;
        QPoint Cell; // the edit point and track before the change
        std::function<void()> Change;
        QStringList Errors = {};
    };
    const Case cases[] = {
        {"a note with multiplier 3 over two tracks",
         {2, 2},
         [&] {
             SetMultiplier(3);
             ClickKey(FForm->Panel4);
             SetMultiplier(1);
         }},
        {"Pause with multiplier 2",
         {3, 2},
         [&] {
             SetMultiplier(2);
             QTest::mouseClick(FForm->Button1, Qt::LeftButton);
             SetMultiplier(1);
         }},
        {"Clear Song", {5, 3}, [&] { QTest::mouseClick(FForm->Button4, Qt::LeftButton); }},
        {"Load From File", {2, 2}, [&] { Load(Path("song.snd")); }},
        {"a note entered while the track plays",
         {2, 2},
         [&] {
             // Queued before the click, the key press runs once the preview inside that click lets
             // events through, so the change comes in the middle of playing.
             QTimer::singleShot(0, FForm, [&] { ClickKey(FForm->Panel8); });
             QTest::mouseClick(FForm->Button6, Qt::LeftButton);
         }},
        {"End the Track Here", {2, 1}, [&] { TypeKeys(QKeySequence("Ctrl+Del")); }},
        {"a typed note", {7, 4}, [&] { TypeKeys(QKeySequence(Qt::Key_Z)); }},
    };
    for (const Case& c : cases) {
        EnterSong();
        ClickCell(c.Cell.x(), c.Cell.y());
        FForm->Edit1->setText("512");
        FErrors.clear();
        const SongView before = View();
        const int steps = History().Stack().count();

        c.Change();
        EXPECT_EQ(FErrors, c.Errors) << c.Name;
        const SongView after = View();
        // Without a difference between the two views, the checks below would pass even if undo did
        // nothing.
        ASSERT_NE(after, before) << c.Name << " changed nothing";
        EXPECT_EQ(History().Stack().count(), steps + 1) << c.Name << " is one step";

        // The step goes back and forth twice, once by each redo key, and must give the same two
        // songs every time.
        Undo();
        EXPECT_EQ(View(), before) << c.Name << ", undone";
        TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Y));
        EXPECT_EQ(View(), after) << c.Name << ", redone with Ctrl+Y";
        Undo();
        TypeKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        EXPECT_EQ(View(), after) << c.Name << ", redone with Ctrl+Shift+Z";
        Undo();
        EXPECT_EQ(View(), before) << c.Name << ", undone again";
    }
}

TEST_F(HistoryTest, UndoGoesBackThroughTheStepsInTurn) {
    // views[i] is the song after i steps, beginning with the untouched one.
    std::vector<SongView> views = {View()};
    for (TKeyPanel* key : {FForm->Panel1, FForm->Panel3}) {
        ClickKey(key);
        views.push_back(View());
    }
    // Selecting a cell is no step of its own: undoing Clear Song goes back to it.
    ClickCell(9, 2);
    // The click on the cell moved the selection, so the last view is taken again: it is what
    // undoing Clear Song has to bring back.
    views.back() = View();
    QTest::mouseClick(FForm->Button4, Qt::LeftButton);
    ASSERT_EQ(History().Stack().count(), 3);
    // i is lowered before the body runs, so three views give 2, 1 and 0: undoing Clear Song, then
    // the second note, then the first.
    for (std::size_t i = views.size(); i-- > 0;) {
        Undo();
        EXPECT_EQ(View(), views[i]) << "undone back to the song after step " << i;
    }
    EXPECT_FALSE(FWindow->EditActions().Undo->isEnabled());
    // A new change drops what could be redone.
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    EXPECT_FALSE(History().Stack().canRedo());
    EXPECT_EQ(FWindow->EditActions().Undo->text(), "&Undo Pause");
}

TEST_F(HistoryTest, EveryKeyOfUndoAndRedoTakesItsStep) {
    // The listed keys and the desktop's own, typed into the window.
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    const QUndoStack& stack = History().Stack();
    ASSERT_EQ(stack.index(), 2);
    // Ctrl+Y puts the index back to 2 after each key, so that every key is tried from the same
    // place.
    for (const QKeySequence& key : FWindow->EditActions().Undo->shortcuts()) {
        TypeKeys(key);
        EXPECT_EQ(stack.index(), 1) << "undo by " << key.toString().toStdString();
        EXPECT_EQ(EditPoint, 1) << key.toString().toStdString();
        TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    }
    Undo();
    for (const QKeySequence& key : FWindow->EditActions().Redo->shortcuts()) {
        TypeKeys(key);
        EXPECT_EQ(stack.index(), 2) << "redo by " << key.toString().toStdString();
        EXPECT_EQ(EditPoint, 2) << key.toString().toStdString();
        Undo();
    }
}

TEST_F(HistoryTest, WhatChangesNoStepIsNoStep) {
    EnterSong();
    const int steps = History().Stack().count();
    // A multiplier of 0 or below is expected to enter no steps, so these key presses must leave
    // the stack alone.
    SetMultiplier(0);
    ClickKey(FForm->Panel1);
    SetMultiplier(-2);
    ClickKey(FForm->Panel1);
    SetMultiplier(1);
    ClickCell(9, 3);
    QTest::mouseClick(FForm->RadioGroup1->Item(0), Qt::LeftButton);
    // Loading a missing file changes nothing: its error comes before the first step.
    Load(Path("missing.snd"));
    // A rest over a rest leaves the song as it was.
    ClickCell(2, 3);
    // EnterSong left a rest at step 1 of this track, so the click writes 0 over 0.
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    EXPECT_EQ(History().Stack().count(), steps);
    EXPECT_EQ(FErrors, QStringList{"missing.snd cannot be read: No such file or directory"});
}

TEST_F(HistoryTest, AChangeDuringThePreviewIsUndoneThereToo) {
    // With no 255 in the track the preview runs through all 250 steps, so it is still going when
    // the note comes and ends with 249 on the label.
    SongPatterns[0].fill(0);
    // Undone between two steps of the preview, the note is gone before the track ends.
    QTimer::singleShot(0, FForm, [&] {
        ClickKey(FForm->Panel8);
        // Shows that the note was really entered; the 0 checked after the preview would be there
        // without it too.
        EXPECT_EQ(SongPatterns[0][0], 10);
        Undo();
    });
    QTest::mouseClick(FForm->Button6, Qt::LeftButton);
    EXPECT_EQ(SongPatterns[0][0], 0);
    EXPECT_EQ(Cell(1, 1), "0");
    EXPECT_EQ(EditPoint, 0);
    EXPECT_EQ(FForm->Label29->text(), "249") << "the preview went on to the end";
}

TEST_F(HistoryTest, AThousandStepsCanBeUndone) {
    // Each round is two changes: a rest at step 0 and the end of Front there.
    for (int round = 0; round < 501; ++round) {
        // The rest moves the edit point on to 1, so it is set back before each change and both act
        // on step 0. The step then alternates between 0 and 255, which makes each of the 1002
        // changes a real one.
        EditPoint = 0;
        FForm->Button1->click();
        EditPoint = 0;
        FWindow->EditActions().EndTrack->trigger();
    }
    int undone = 0;
    // The bound ends the loop even if canUndo never turns false.
    while (History().Stack().canUndo() && undone < 2000) {
        History().Stack().undo();
        ++undone;
    }
    EXPECT_GE(undone, 1000);
    // Each round ends with 255, and undoing only its second change leaves the rest: 1001 undone
    // gives 0, 1002 gives 255.
    EXPECT_EQ(SongPatterns[0][0], undone % 2 == 0 ? 255 : 0);
}

TEST_F(HistoryTest, CtrlDeleteEndsTheSelectedTrackAtTheEditPoint) {
    EnterSong();
    // A step past the grid's columns: ending the track must clear everything up to StepCount,
    // whereas Clear Song leaves this step alone.
    SongPatterns[0][252] = 7;
    ClickCell(2, 1);
    TypeKeys(QKeySequence("Ctrl+Del"));
    EXPECT_EQ(SongPatterns[0][0], 1) << "steps before the edit point stay";
    for (int i = 1; i < StepCount; ++i) {
        ASSERT_EQ(SongPatterns[0][i], 255) << "step " << i;
    }
    for (int c = 2; c < SongLength; ++c) {
        ASSERT_EQ(Cell(c, 1), "255") << "column " << c;
    }
    EXPECT_EQ(Cell(1, 1), "C");
    EXPECT_EQ(SongPatterns[1][1], 0) << "the other tracks stay";
    EXPECT_EQ(EditPoint, 1) << "and so does the edit point";

    // Nothing to end at the edit point 255 or with no track selected.
    const int steps = History().Stack().count();
    ClickCell(2, 2);
    EditPoint = 255;
    TypeKeys(QKeySequence("Ctrl+Del"));
    // The click gives back a valid edit point, so that the missing track is the only thing that
    // can stop the command.
    ClickCell(2, 2);
    FForm->RadioGroup1->SetItemIndex(-1);
    TypeKeys(QKeySequence("Ctrl+Del"));
    EXPECT_EQ(History().Stack().count(), steps);
    EXPECT_EQ(SongPatterns[1][1], 0);
}

TEST_F(HistoryTest, MenusHoldTheCommandsAndTheHelpListsTheKeys) {
    // The keys of the key table come first, the first of them shown in the menu; the desktop's
    // own keys for the command work too.
    struct Case {
        QMenu* Menu;
        QAction* Action;
        QList<QKeySequence> Keys;
        std::optional<QKeySequence::StandardKey> Standard;
    };
    const Case cases[] = {
        {FWindow->FileMenu(),
         FWindow->FileActions().Save,
         {QKeySequence("Ctrl+S")},
         QKeySequence::Save},
        {FWindow->EditMenu(),
         FWindow->EditActions().Undo,
         {QKeySequence("Ctrl+Z")},
         QKeySequence::Undo},
        {FWindow->EditMenu(),
         FWindow->EditActions().Redo,
         {QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")},
         QKeySequence::Redo},
        {FWindow->EditMenu(),
         FWindow->EditActions().EndTrack,
         {QKeySequence("Ctrl+Del")},
         std::nullopt},
        {FWindow->EditMenu(), FWindow->EditActions().Delete, {QKeySequence("Del")}, std::nullopt},
        {FWindow->EditMenu(),
         FWindow->EditActions().Copy,
         {QKeySequence("Ctrl+C")},
         QKeySequence::Copy},
        {FWindow->EditMenu(),
         FWindow->EditActions().SelectAll,
         {QKeySequence("Ctrl+A")},
         QKeySequence::SelectAll},
    };
    for (const Case& c : cases) {
        const std::string name = c.Action->text().toStdString();
        EXPECT_TRUE(c.Menu->actions().contains(c.Action)) << name;
        const QList<QKeySequence> keys = c.Action->shortcuts();
        // The listed keys must come first and in this order. The two loops after this check both
        // directions: each of the desktop's keys is there, and no key comes from neither list.
        EXPECT_EQ(keys.mid(0, c.Keys.size()), c.Keys) << name;
        const QList<QKeySequence> desktop =
            c.Standard ? QKeySequence::keyBindings(*c.Standard) : QList<QKeySequence>{};
        for (const QKeySequence& key : desktop) {
            EXPECT_TRUE(keys.contains(key)) << name << ": " << key.toString().toStdString();
        }
        for (const QKeySequence& key : keys) {
            EXPECT_TRUE(c.Keys.contains(key) || desktop.contains(key))
                << name << ": a stray " << key.toString().toStdString();
        }
    }
    EXPECT_EQ(FWindow->EditMenu()->actions().indexOf(FWindow->EditActions().Undo), 0);
    EXPECT_FALSE(FWindow->EditActions().Undo->isEnabled()) << "nothing to undo yet";

    // Each command's row of the help starts with its listed keys; the desktop's own may follow.
    const QStringList rows = FWindow->KeysText().split('\n');
    const std::pair<const char*, const char*> listed[] = {
        {"Ctrl+Z", "Undo"},
        {"Ctrl+Shift+Z, Ctrl+Y", "Redo"},
        {"Ctrl+S", "Save"},
        {"Ctrl+Del", "End the Track Here"},
        {"Del", "Delete"},
        {"Ins", "Insert Step"},
        {"Ctrl+Shift+Down", "Octave Down"},
        {"Z S X D C V G B H N J M", "enter the notes of the base octave"},
        {"Q 2 W 3 E R 5 T 6 Y 7 U", "enter the notes of the octave above"},
        {"Page Up, Page Down", "move the base octave"},
    };
    for (const auto& [keys, text] : listed) {
        const QString command = text;
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QString& line) {
            return line.section('\t', 1).startsWith(command);
        });
        ASSERT_NE(row, rows.end()) << text << " in\n" << rows.join('\n').toStdString();
        EXPECT_TRUE(row->section('\t', 0, 0).startsWith(keys)) << row->toStdString();
    }

    // The title marks a changed song, and the mark goes when undo reaches the saved song.
    EXPECT_EQ(FWindow->windowHandle()->title(), "Q-MV Soundfile Editor");
    FForm->Button1->click();
    EXPECT_TRUE(FWindow->isWindowModified());
    // Qt resolves the [*] placeholder of a widget's title only in the title it gives the window
    // system, so the text is read from the window handle.
    EXPECT_EQ(FWindow->windowHandle()->title(), "Q-MV Soundfile Editor*");
    Undo();
    EXPECT_FALSE(FWindow->isWindowModified());
}
