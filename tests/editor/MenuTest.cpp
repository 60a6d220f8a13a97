#include "EditorTestSupport.h"

#include <QMenuBar>
#include <QMessageBox>

class MenuTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
};

TEST_F(MenuTest, MenusHoldTheCommandsWithTheirKeys) {
    struct Case {
        QMenu* menu;
        QAction* action;
        const char* text;
        QKeySequence keys;
    };
    const MainWindow::TFileActions& file = Window->FileActions();
    const MainWindow::TEditActions& edit = Window->EditActions();
    const MainWindow::TPlayActions& play = Window->PlayActions();
    const MainWindow::THelpActions& help = Window->HelpActions();
    const Case cases[] = {
        {Window->FileMenu(), file.Load, "Load From File...", QKeySequence("Ctrl+O")},
        {Window->FileMenu(), file.Save, "Save", QKeySequence("Ctrl+S")},
        {Window->FileMenu(), file.SaveAs, "Save to File...", QKeySequence("Ctrl+Shift+S")},
        {Window->FileMenu(), file.ExportSong, "Export Song as WAV...", QKeySequence("Ctrl+E")},
        {Window->FileMenu(), file.ExportMidi, "Export Song as MIDI...",
         QKeySequence("Ctrl+Shift+E")},
        {Window->FileMenu(), file.ImportMidi, "Import MIDI...", QKeySequence("Ctrl+I")},
        {Window->FileMenu(), file.Quit, "Quit", QKeySequence("Ctrl+Q")},
        {Window->EditMenu(), edit.Pause, "Pause", QKeySequence()},
        {Window->EditMenu(), edit.ClearSong, "Clear Song", QKeySequence()},
        {Window->EditMenu(), edit.EndTrack, "End the Track Here", QKeySequence("Ctrl+Del")},
        {Window->EditMenu(), edit.Cut, "Cut", QKeySequence("Ctrl+X")},
        {Window->EditMenu(), edit.Copy, "Copy", QKeySequence("Ctrl+C")},
        {Window->EditMenu(), edit.Paste, "Paste", QKeySequence("Ctrl+V")},
        {Window->EditMenu(), edit.Delete, "Delete", QKeySequence("Del")},
        {Window->EditMenu(), edit.SelectAll, "Select All", QKeySequence("Ctrl+A")},
        {Window->EditMenu(), edit.InsertStep, "Insert Step", QKeySequence("Ins")},
        {Window->EditMenu(), edit.InsertStepAll, "Insert Step in All Tracks",
         QKeySequence("Shift+Ins")},
        {Window->EditMenu(), edit.RemoveStep, "Remove Step", QKeySequence("Backspace")},
        {Window->EditMenu(), edit.RemoveStepAll, "Remove Step in All Tracks",
         QKeySequence("Shift+Backspace")},
        {Window->EditMenu(), edit.TrackSound, "Track Sound...", QKeySequence("Ctrl+T")},
        {Window->PlayMenu(), play.PlaySong, "Play Song", QKeySequence("F5")},
        {Window->PlayMenu(), play.PlaySongFromHere, "Play Song from Here",
         QKeySequence("Shift+F5")},
        {Window->PlayMenu(), play.PlayTrack, "Play one Track", QKeySequence("F6")},
        {Window->PlayMenu(), play.PlayTrackFromHere, "Play Track from Here",
         QKeySequence("Shift+F6")},
        {Window->PlayMenu(), play.PlaySelection, "Play Selection", QKeySequence("F7")},
        {Window->PlayMenu(), play.Stop, "Stop", QKeySequence("F8")},
        {Window->PlayMenu(), play.Loop, "Loop", QKeySequence("Ctrl+L")},
        {Window->HelpMenu(), help.Keys, "Keys", QKeySequence()},
        {Window->HelpMenu(), help.About, "About", QKeySequence()},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.action, nullptr) << c.text;
        EXPECT_TRUE(c.menu->actions().contains(c.action)) << c.text;
        EXPECT_EQ(c.action->text().remove('&'), c.text);
        EXPECT_EQ(c.action->shortcut(), c.keys) << c.text;
        EXPECT_TRUE(c.action->isEnabled()) << c.text;
    }
    // In the menus' order, with the separators between the groups.
    QStringList order;
    for (const QMenu* menu : {Window->FileMenu(), Window->EditMenu()})
        for (const QAction* action : menu->actions())
            order << (action->isSeparator() ? QString("-") : action->text().remove('&'));
    EXPECT_EQ(order, (QStringList{"Load From File...",
                                  "Open Recent",
                                  "Save",
                                  "Save to File...",
                                  "Export Song as WAV...",
                                  "Export Song as MIDI...",
                                  "Import MIDI...",
                                  "-",
                                  "Quit",
                                  "Undo",
                                  "Redo",
                                  "-",
                                  "Pause",
                                  "Clear Song",
                                  "End the Track Here",
                                  "-",
                                  "Cut",
                                  "Copy",
                                  "Paste",
                                  "Delete",
                                  "Select All",
                                  "-",
                                  "Insert Step",
                                  "Insert Step in All Tracks",
                                  "Remove Step",
                                  "Remove Step in All Tracks",
                                  "Transpose",
                                  "-",
                                  "Track Sound..."}));
    // Transpose is a submenu of its four steps, before the last group, Track Sound....
    const QList<QAction*> editActions = Window->EditMenu()->actions();
    const QAction* transpose = editActions.at(editActions.size() - 3);
    ASSERT_NE(transpose->menu(), nullptr);
    EXPECT_EQ(transpose->menu()->actions(), (QList<QAction*>{edit.SemitoneUp, edit.SemitoneDown,
                                                             edit.OctaveUp, edit.OctaveDown}));
    const std::pair<QAction*, const char*> transposeKeys[] = {{edit.SemitoneUp, "Ctrl+Up"},
                                                              {edit.SemitoneDown, "Ctrl+Down"},
                                                              {edit.OctaveUp, "Ctrl+Shift+Up"},
                                                              {edit.OctaveDown, "Ctrl+Shift+Down"}};
    for (const auto& [action, keys] : transposeKeys)
        EXPECT_EQ(action->shortcuts(), QList<QKeySequence>{QKeySequence(keys)}) << keys;
    QStringList titles;
    for (const QAction* menu : Window->menuBar()->actions())
        titles << menu->text().remove('&');
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Play", "Help"}));
    QWidget* corner = Window->menuBar()->cornerWidget();
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(corner->isAncestorOf(Window->Notice())) << "the sound notice's corner";
    EXPECT_TRUE(corner->isAncestorOf(Window->EditMessages())) << "and the edit notice's";
}

TEST_F(MenuTest, KeysRunTheFormsHandlers) {
    // Play one Track from the keyboard, stopped by F8 typed while it plays.
    SongPatterns[0].fill(255);
    std::fill_n(SongPatterns[0].begin(), 20, 1);
    QTimer::singleShot(150, [this] { TypeKeys(QKeySequence("F8")); });
    TypeKeys(QKeySequence("F6"));
    EXPECT_EQ(StopRequested, 1);
    EXPECT_LT(Form->Label29->text().toInt(), 19) << "F8 ended the preview after its note";
    SongPatterns[0].fill(255);

    // The edit commands act as their buttons.
    Window->EditActions().Pause->trigger();
    EXPECT_EQ(SongPatterns[0][0], 0);
    EXPECT_EQ(EditPoint, 1);
    Window->EditActions().ClearSong->trigger();
    EXPECT_EQ(SongPatterns[0][0], 255);
    EXPECT_EQ(Cell(1, 1), "255");

    // The file commands open the form's own dialogs.
    QStringList opened;
    const auto note = [&](QWidget* dialog) {
        opened << dialog->objectName();
        CancelDialog()(dialog);
    };
    Form->OpenDialog1->setObjectName("OpenDialog1");
    Form->SaveDialog1->setObjectName("SaveDialog1");
    {
        ModalAnswers answers({note});
        TypeKeys(QKeySequence("Ctrl+O"));
    }
    {
        ModalAnswers answers({note});
        TypeKeys(QKeySequence("Ctrl+Shift+S"));
    }
    EXPECT_EQ(opened, (QStringList{"OpenDialog1", "SaveDialog1"}));

    {
        // The song was changed: closing asks first.
        ModalAnswers answers({[](QWidget* box) {
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Discard)->click();
        }});
        TypeKeys(QKeySequence("Ctrl+Q"));
    }
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(MenuTest, HelpShowsTheKeysAndTheVersion) {
    struct Case {
        QAction* action;
        QString expected;
    };
    const Case cases[] = {
        // One row of a table each, so that the keys stand in a column of their own.
        {Window->HelpActions().Keys, "<b>F6</b></td><td>Play one Track</td>"},
        {Window->HelpActions().Keys, "<b>Ctrl+Shift+S</b></td><td>Save to File...</td>"},
        {Window->HelpActions().Keys, "<b>Ctrl+Shift+Up</b></td><td>Octave Up</td>"},
        {Window->HelpActions().Keys, "<b>Ctrl+Shift+Z, Ctrl+Y"},
        {Window->HelpActions().Keys, "<b>Shift+F5</b></td><td>Play Song from Here</td>"},
        {Window->HelpActions().Keys, "<b>Ctrl+L</b></td><td>Loop</td>"},
        {Window->HelpActions().Keys,
         "<b>Space</b></td><td>Play Song from the edit point, or stop what plays</td>"},
        {Window->HelpActions().Keys, "<b>Ctrl+Shift+E</b></td><td>Export Song as MIDI...</td>"},
        {Window->HelpActions().Keys, "<b>Ctrl+I</b></td><td>Import MIDI...</td>"},
        {Window->HelpActions().About, "other music programs as MIDI files"},
        {Window->HelpActions().About, "version " QMV_VERSION},
    };
    for (const Case& c : cases) {
        QString text;
        {
            ModalAnswers answers({[&](QWidget* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                ASSERT_NE(box, nullptr) << c.action->text().toStdString();
                text = box->text();
                box->accept();
            }});
            c.action->trigger();
        }
        EXPECT_TRUE(text.contains(c.expected))
            << c.action->text().toStdString() << ": " << text.toStdString();
    }
}
