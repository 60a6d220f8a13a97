/*
 * Drives the main window's menus as a user would: by action, by typed shortcut and through the
 * dialogs the commands open. The fixture activates the window first, which the typed shortcuts
 * need. Some tests compare the menus, shortcuts and underlined letters with fixed lists or with
 * each other; others run commands and look at the song, the grid, the Help dialogs or the notice
 * in the menu bar's corner. A dialog blocks the call that opens it, so its answers are set up in a
 * ModalAnswers object before the command is sent.
 */
#include "EditorTestSupport.h"

#include "EditNotice.h"
#include "KeysDialog.h"

#include <QClipboard>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTableWidget>

class MenuTest : public EditorTest {
  protected:
    // The base set-up comes first, as the lines after it use the window. Qt gives shortcuts to the
    // active window, and activation is finished by the window system later, hence the wait; a
    // failed ASSERT here makes googletest skip the test's body.
    void SetUp() override {
        EditorTest::SetUp();
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }
};

TEST_F(MenuTest, MenusHoldTheCommandsWithTheirKeys) {
    struct Case {
        QMenu* Menu;
        QAction* Action;
        const char* Text;
        QKeySequence Keys;
    };
    const MainWindow::TFileActions& file = FWindow->FileActions();
    const MainWindow::TEditActions& edit = FWindow->EditActions();
    const MainWindow::TPlayActions& play = FWindow->PlayActions();
    const MainWindow::THelpActions& help = FWindow->HelpActions();
    const Case cases[] = {
        {FWindow->FileMenu(), file.Load, "Load From File...", QKeySequence("Ctrl+O")},
        {FWindow->FileMenu(), file.Save, "Save", QKeySequence("Ctrl+S")},
        {FWindow->FileMenu(), file.SaveAs, "Save to File...", QKeySequence("Ctrl+Shift+S")},
        {FWindow->FileMenu(), file.ExportSong, "Export Song as WAV...", QKeySequence("Ctrl+E")},
        {FWindow->FileMenu(), file.ExportTracks, "Export Tracks...", QKeySequence()},
        {FWindow->FileMenu(), file.ExportMidi, "Export Song as MIDI...",
         QKeySequence("Ctrl+Shift+E")},
        {FWindow->FileMenu(), file.ImportMidi, "Import MIDI...", QKeySequence("Ctrl+I")},
        {FWindow->FileMenu(), file.Quit, "Quit", QKeySequence("Ctrl+Q")},
        {FWindow->EditMenu(), edit.Pause, "Pause", QKeySequence()},
        {FWindow->EditMenu(), edit.ClearSong, "Clear Song", QKeySequence()},
        {FWindow->EditMenu(), edit.EndTrack, "End the Track Here", QKeySequence("Ctrl+Del")},
        {FWindow->EditMenu(), edit.Cut, "Cut", QKeySequence("Ctrl+X")},
        {FWindow->EditMenu(), edit.Copy, "Copy", QKeySequence("Ctrl+C")},
        {FWindow->EditMenu(), edit.Paste, "Paste", QKeySequence("Ctrl+V")},
        {FWindow->EditMenu(), edit.Delete, "Delete", QKeySequence("Del")},
        {FWindow->EditMenu(), edit.SelectAll, "Select All", QKeySequence("Ctrl+A")},
        {FWindow->EditMenu(), edit.InsertStep, "Insert Step", QKeySequence("Ins")},
        {FWindow->EditMenu(), edit.InsertStepAll, "Insert Step in All Tracks",
         QKeySequence("Shift+Ins")},
        {FWindow->EditMenu(), edit.RemoveStep, "Remove Step", QKeySequence("Backspace")},
        {FWindow->EditMenu(), edit.RemoveStepAll, "Remove Step in All Tracks",
         QKeySequence("Shift+Backspace")},
        {FWindow->EditMenu(), edit.TrackSound, "Track Sound...", QKeySequence("Ctrl+T")},
        {FWindow->PlayMenu(), play.PlaySong, "Play Song", QKeySequence("F5")},
        {FWindow->PlayMenu(), play.PlaySongFromHere, "Play Song from Here",
         QKeySequence("Shift+F5")},
        {FWindow->PlayMenu(), play.PlayTrack, "Play one Track", QKeySequence("F6")},
        {FWindow->PlayMenu(), play.PlayTrackFromHere, "Play Track from Here",
         QKeySequence("Shift+F6")},
        {FWindow->PlayMenu(), play.PlaySelection, "Play Selection", QKeySequence("F7")},
        {FWindow->PlayMenu(), play.Stop, "Stop", QKeySequence("F8")},
        {FWindow->PlayMenu(), play.Loop, "Loop", QKeySequence("Ctrl+L")},
        {FWindow->PlayMenu(), play.MuteTrack, "Mute Track", QKeySequence("Ctrl+M")},
        {FWindow->PlayMenu(), play.SoloTrack, "Solo Track", QKeySequence("Ctrl+Shift+M")},
        {FWindow->HelpMenu(), help.Keys, "Keys", QKeySequence()},
        {FWindow->HelpMenu(), help.About, "About", QKeySequence()},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.Action, nullptr) << c.Text;
        EXPECT_TRUE(c.Menu->actions().contains(c.Action)) << c.Text;
        // The text holds an & before its underlined letter. text() returns a copy, so removing the
        // mark leaves the action as it was.
        EXPECT_EQ(c.Action->text().remove('&'), c.Text);
        // shortcut() is the first of an action's keys, so further keys from the platform don't
        // fail this line.
        EXPECT_EQ(c.Action->shortcut(), c.Keys) << c.Text;
        EXPECT_TRUE(c.Action->isEnabled()) << c.Text;
    }
    // In the menus' order, with the separators between the groups.
    QStringList order;
    for (const QMenu* menu : {FWindow->FileMenu(), FWindow->EditMenu()}) {
        for (const QAction* action : menu->actions()) {
            order << (action->isSeparator() ? QString("-") : action->text().remove('&'));
        }
    }
    EXPECT_EQ(order, (QStringList{"Load From File...",
                                  "Open Recent",
                                  "Save",
                                  "Save to File...",
                                  "Export Song as WAV...",
                                  "Export Tracks...",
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
    const QList<QAction*> editActions = FWindow->EditMenu()->actions();
    // Counted from the end: Track Sound... is at size - 1, the separator at size - 2 and Transpose
    // at size - 3, which is index 17 in the 20 entries expected above.
    const QAction* transpose = editActions.at(editActions.size() - 3);
    ASSERT_NE(transpose->menu(), nullptr);
    EXPECT_EQ(transpose->menu()->actions(), (QList<QAction*>{edit.SemitoneUp, edit.SemitoneDown,
                                                             edit.OctaveUp, edit.OctaveDown}));
    const std::pair<QAction*, const char*> transposeKeys[] = {{edit.SemitoneUp, "Ctrl+Up"},
                                                              {edit.SemitoneDown, "Ctrl+Down"},
                                                              {edit.OctaveUp, "Ctrl+Shift+Up"},
                                                              {edit.OctaveDown, "Ctrl+Shift+Down"}};
    for (const auto& [action, keys] : transposeKeys) {
        // The whole list is compared here, so a second key on one of these steps would fail,
        // unlike with shortcut() above.
        EXPECT_EQ(action->shortcuts(), QList<QKeySequence>{QKeySequence(keys)}) << keys;
    }
    QStringList titles;
    for (const QAction* menu : FWindow->menuBar()->actions()) {
        titles << menu->text().remove('&');
    }
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Play", "Help"}));
    QWidget* corner = FWindow->menuBar()->cornerWidget();
    ASSERT_NE(corner, nullptr);
    EXPECT_TRUE(corner->isAncestorOf(FWindow->Notice())) << "the sound notice's corner";
    EXPECT_TRUE(corner->isAncestorOf(FWindow->EditMessages())) << "and the edit notice's";
}

TEST_F(MenuTest, KeysRunTheFormsHandlers) {
    // Play one Track from the keyboard, stopped by F8 typed while it plays.
    SongPatterns[0].fill(255);
    // Twenty filled steps give the preview something to play while F8 is on its way; 255 marks the
    // empty steps after them.
    std::fill_n(SongPatterns[0].begin(), 20, 1);
    // Set before F6 is typed, because playing takes place inside that call: F8 comes from a timer
    // that fires while the preview still handles events. A timer started on the next line would
    // begin after the preview had ended.
    QTimer::singleShot(150, [this] { TypeKeys(QKeySequence("F8")); });
    TypeKeys(QKeySequence("F6"));
    EXPECT_EQ(StopRequested, 1);
    EXPECT_LT(FForm->Label29->text().toInt(), 19) << "F8 ended the preview after its note";
    SongPatterns[0].fill(255);

    // The edit commands act as their buttons.
    FWindow->EditActions().Pause->trigger();
    // A pause is stored as 0, unlike the 255 of an empty step, and moves the edit point on from 0
    // to 1.
    EXPECT_EQ(SongPatterns[0][0], 0);
    EXPECT_EQ(EditPoint, 1);
    FWindow->EditActions().ClearSong->trigger();
    EXPECT_EQ(SongPatterns[0][0], 255);
    EXPECT_EQ(Cell(1, 1), "255");

    // The file commands open the form's own dialogs.
    QStringList opened;
    // Notes which dialog came up and cancels it, so nothing is loaded or written. It holds opened
    // by reference and is used for both commands.
    const auto note = [&](QWidget* dialog) {
        opened << dialog->objectName();
        CancelDialog()(dialog);
    };
    FForm->OpenDialog1->setObjectName("OpenDialog1");
    FForm->SaveDialog1->setObjectName("SaveDialog1");
    {
        // The song was changed: a load asks first.
        ModalAnswers answers(
            {[](QWidget* box) {
                 // Discard lets the load go on to its file dialog, which is the second answer's
                 // turn. As that one is cancelled, the song stays changed and quitting below asks
                 // again.
                 qobject_cast<QMessageBox*>(box)->button(QMessageBox::Discard)->click();
             },
             note});
        TypeKeys(QKeySequence("Ctrl+O"));
    }
    {
        // One answer is enough: saving under a new name loses nothing and so asks nothing first.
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
    EXPECT_FALSE(FWindow->isVisible());
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(MenuTest, HelpShowsTheKeysAndTheVersion) {
    // Help > Keys: a row of a table each, the keys in a column of their own.
    QList<QPair<QString, QString>> rows;
    QStringList unfit;
    // Starts false, so that a dialog that never opened fails the check below.
    bool onScreen = false;
    {
        // The handler runs while trigger() below is still waiting in the dialog, so it copies what
        // it needs into the variables above.
        ModalAnswers answers({[&](QWidget* dialog) {
            auto* keys = dynamic_cast<KeysDialog*>(dialog);
            ASSERT_NE(keys, nullptr);
            EXPECT_EQ(keys->windowTitle(), "Keys");
            const QTableWidget* table = keys->Table();
            for (int row = 0; row < table->rowCount(); ++row) {
                rows.append({table->item(row, 0)->text(), table->item(row, 1)->text()});
                // Each cell's text whole, wrapped where its column is narrower.
                for (int col = 0; col < 2; ++col) {
                    const QTableWidgetItem* cell = table->item(row, col);
                    // The height of 10000 leaves room to wrap, so the column's width alone shapes
                    // the text. The result can still be wider than the column, when one word is
                    // too long to break; both sides are therefore compared.
                    const QRect text =
                        QFontMetrics(cell->font())
                            .boundingRect(QRect(0, 0, table->columnWidth(col), 10000),
                                          Qt::TextWordWrap, cell->text());
                    if (text.width() > table->columnWidth(col) ||
                        text.height() > table->rowHeight(row)) {
                        unfit << cell->text();
                    }
                }
            }
            // Both columns whole beside each other, the dialog no larger than the screen.
            const int columns = table->columnWidth(0) + table->columnWidth(1);
            // A viewport narrower than its columns would need scrolling sideways to read the
            // second one.
            if (table->viewport()->width() < columns) {
                unfit << QString("a viewport of %1 for columns of %2")
                             .arg(table->viewport()->width())
                             .arg(columns);
            }
            const QSize room = keys->screen()->availableGeometry().size();
            // frameGeometry() includes the title bar and borders, and availableGeometry() leaves
            // out space the desktop keeps for its own bars.
            onScreen = keys->frameGeometry().width() <= room.width() &&
                       keys->frameGeometry().height() <= room.height();
            keys->accept();
        }});
        FWindow->HelpActions().Keys->trigger();
    }
    EXPECT_TRUE(unfit.isEmpty()) << unfit.join('\n').toStdString();
    EXPECT_TRUE(onScreen);
    const std::pair<const char*, const char*> expected[] = {
        {"F6", "Play one Track"},
        {"Ctrl+Shift+S", "Save to File..."},
        {"Ctrl+Shift+Up", "Octave Up"},
        {"Ctrl+Shift+Z, Ctrl+Y", "Redo"},
        {"Shift+F5", "Play Song from Here"},
        {"Ctrl+L", "Loop"},
        {"Space", "Play Song from the edit point, or stop what plays"},
        {"Ctrl+Shift+E", "Export Song as MIDI..."},
        {"Ctrl+I", "Import MIDI..."},
        {"Ctrl+M", "Mute Track"},
        {"Ctrl+Shift+M", "Solo Track"},
    };
    for (const auto& row : expected) {
        // A command's further keys, from the desktop's standard keys, may follow its own.
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const auto& shown) {
            // The key may be the start of a longer list, but the command has to match whole: "F6,
            // F9" would pass for F6, "Play one Track now" would not.
            return shown.first.startsWith(row.first) && shown.second == row.second;
        });
        EXPECT_TRUE(listed) << row.first << " " << row.second;
    }

    const char* about[] = {"other music programs as MIDI files", "version " QMV_VERSION};
    QString text;
    {
        ModalAnswers answers({[&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->accept();
        }});
        FWindow->HelpActions().About->trigger();
    }
    for (const char* part : about) {
        EXPECT_TRUE(text.contains(part)) << part << ": " << text.toStdString();
    }
}

TEST_F(MenuTest, ANoticeStandsWholeInTheCornerRightOfTheMenus) {
    // Each paste refused by its clipboard text; a longer notice replacing a shorter one, and the
    // other way round, must still fit.
    const char* texts[] = {"256", "1,2\nhello,3", "x"};
    QMenuBar* bar = FWindow->menuBar();
    int menusEnd = 0;
    // The right end of the menus in the bar's coordinates, taken from the furthest reach of their
    // titles before the first paste is refused.
    for (QAction* menu : bar->actions()) {
        menusEnd = std::max(menusEnd, bar->actionGeometry(menu).right());
    }
    EditNotice* notice = FWindow->EditMessages();
    for (const char* text : texts) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
        FWindow->EditActions().Paste->trigger();
        ASSERT_TRUE(notice->isVisible()) << text;
        // The bar lays out again once the events posted by the notice's change have run.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return notice->width() >= notice->sizeHint().width(); }, 5000))
            << text << ": " << notice->width() << " of " << notice->sizeHint().width();
        // The notice sits inside the corner widget, so its place is mapped to the bar's
        // coordinates, the ones rect() and actionGeometry() use.
        const QRect shown(notice->mapTo(bar, QPoint(0, 0)), notice->size());
        EXPECT_GE(notice->height(), notice->fontMetrics().height()) << text;
        EXPECT_TRUE(bar->rect().contains(shown)) << text;
        EXPECT_GT(shown.left(), menusEnd) << text;
        for (QAction* menu : bar->actions()) {
            // A notice that took the menus' room would push them out of the bar, and their titles
            // would no longer be found at their places.
            EXPECT_EQ(bar->actionAt(bar->actionGeometry(menu).center()), menu) << text;
        }
    }
}

TEST_F(MenuTest, NoKeyRunsTwoCommands) {
    // Every key of the window's commands, the desktop's standard keys among them, and the keys the
    // window reads itself: typing notes, the octave and Space.
    QMap<QKeySequence, QStringList> owners;
    // Direct children only: a command counts when the window itself is its parent, while the
    // actions Qt creates inside menus, such as the one that stands for a submenu, are left out.
    for (const QAction* action : FWindow->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        for (const QKeySequence& key : action->shortcuts()) {
            owners[key] << action->text().remove('&');
        }
    }
    for (const char* own : {"Z", "Q", "1", "2", "Space", "PgUp", "PgDown", "+", "-"}) {
        // The window reads these keys without an action, so they are entered by hand under a name
        // that shows up in the message. A command given Space, for example, would make two owners
        // of that key.
        owners[QKeySequence(own)] << QString("typed in the window: ") + own;
    }
    QStringList clashes;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        if (it.value().size() > 1) {
            clashes << it.key().toString() + ": " + it.value().join(", ");
        }
    }
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join('\n').toStdString();
    // Guards against an empty result: if no action had been found, there would be no clash either.
    // F5 with its one owner shows that the names were collected.
    EXPECT_EQ(owners.value(QKeySequence("F5")), QStringList{"Play Song"})
        << "the commands were read";
}

// Alt and a letter must reach one command: within a menu no two entries share their underlined
// letter, and every entry has one.
TEST_F(MenuTest, EveryEntryOfAMenuHasALetterOfItsOwn) {
    // A std::function, since the check calls itself for submenus, and a lambda held in auto can't
    // name itself. An ASSERT inside it leaves the check of the current menu, not the whole test.
    std::function<void(const QMenu*)> check = [&](const QMenu* menu) {
        // New for each call, so a submenu may use a letter that its parent menu uses as well.
        QMap<QChar, QString> owners;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            const QString text = action->text();
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            // indexOf gives -1 when there is no mark, and a mark at the very end has no letter
            // after it; at(at + 1) below needs both ruled out.
            ASSERT_TRUE(at >= 0 && at + 1 < text.size())
                << text.toStdString() << " in " << menu->title().toStdString();
            // Lower case, because Alt with a letter doesn't tell F from f.
            const QChar letter = text.at(at + 1).toLower();
            EXPECT_FALSE(owners.contains(letter))
                << "'" << QString(letter).toStdString() << "' of " << text.toStdString() << " and "
                << owners.value(letter).toStdString() << " in " << menu->title().toStdString();
            owners.insert(letter, text);
            if (action->menu() != nullptr) {
                check(action->menu());
            }
        }
    };
    for (const QAction* title : FWindow->menuBar()->actions()) {
        check(title->menu());
    }
}

// The keys table names Undo and Redo as commands, not as the step they would take now.
TEST_F(MenuTest, TheKeysTableNamesUndoAndRedoWhateverTheyWouldTake) {
    // Two notes and one undo leave a step on both sides, one to undo and one to redo, so both menu
    // entries name a step.
    TypeKeys(QKeySequence(Qt::Key_Z));
    TypeKeys(QKeySequence(Qt::Key_X));
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Without texts that differ from the plain names, the checks at the end would prove nothing.
    ASSERT_NE(FWindow->EditActions().Undo->text().remove('&'), QString("Undo"));
    ASSERT_NE(FWindow->EditActions().Redo->text().remove('&'), QString("Redo"));
    QStringList commands;
    for (const auto& row : FWindow->KeyRows()) {
        commands << row.second;
    }
    EXPECT_TRUE(commands.contains("Undo")) << commands.join(" | ").toStdString();
    EXPECT_TRUE(commands.contains("Redo")) << commands.join(" | ").toStdString();
}
