// The window as a screen reader and the keyboard alone see it, asked in the process through
// Qt's accessibility interfaces: the grid as a table of named cells that no question can crash,
// the keys as buttons, a name for every control, the marks readable on a dark palette. The
// events that announce a change need a platform bridge, which the offscreen platform lacks: the
// AT-SPI test (AtSpiTest.py) hears them over the bus.

#include "EditorTestSupport.h"

#include "KeysDialog.h"
#include "MarkColours.h"
#include "NoteTable.h"
#include "TrackSoundDialog.h"
#include "TrackerKeys.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QHeaderView>
#include <QTableWidget>

#include <vector>

namespace {

// A string_view need not end in a zero byte, so its size is handed over with the pointer.
QString NoteName(int note) {
    const std::string_view name = NoteNames[static_cast<std::size_t>(note)];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// A missing interface becomes a text that matches no expected name, so a comparison fails with a
// readable message instead of dereferencing null.
QString Name(QAccessibleInterface* iface) {
    return iface != nullptr ? iface->text(QAccessible::Name) : QStringLiteral("(none)");
}

} // namespace

// Shortcuts to the grid's accessible interface for the tests below. Qt's cache owns the interfaces
// that queryAccessibleInterface returns, so no test deletes them.
class AccessibilityTest : public EditorTest {
  protected:
    QAccessibleInterface* Grid() const {
        return QAccessible::queryAccessibleInterface(FForm->StringGrid1);
    }
    // Grid() is dereferenced unchecked here; the first test is the one that asserts that both the
    // grid's interface and its table interface exist.
    QAccessibleTableInterface* Table() const { return Grid()->tableInterface(); }
};

TEST_F(AccessibilityTest, TheGridIsATableOfTheSongsStepsWithTrackAndStepHeaders) {
    QAccessibleInterface* grid = Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(Name(grid), "Song");
    QAccessibleTableInterface* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 4);
    // One column of track names and 249 steps make 250, so step s stands in column s + 1: the last
    // column, 249, is step 248.
    EXPECT_EQ(table->columnCount(), 250) << "the track names and steps 0..248";
    const QStringList tracks = {"Front", "Rear", "Left", "Right"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(table->rowDescription(row), tracks[row]);
        QAccessibleInterface* title = table->cellAt(row, 0);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->role(), QAccessible::RowHeader);
        EXPECT_EQ(Name(title), tracks[row]);
    }
    EXPECT_EQ(table->columnDescription(0), "Track");
    EXPECT_EQ(table->columnDescription(1), "Step 0");
    EXPECT_EQ(table->columnDescription(249), "Step 248");

    // Row 2, column 5 is the track Left at step 4, which the header names below confirm.
    QAccessibleInterface* cell = table->cellAt(2, 5);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(Name(cell), "end") << "an empty step holds the end mark";
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->rowIndex(), 2);
    EXPECT_EQ(place->columnIndex(), 5);
    // An ASSERT and not an EXPECT, because the next line indexes the list and an empty one must
    // stop the test first.
    ASSERT_EQ(place->rowHeaderCells().size(), 1);
    EXPECT_EQ(Name(place->rowHeaderCells()[0]), "Left");
    ASSERT_EQ(place->columnHeaderCells().size(), 1);
    EXPECT_EQ(Name(place->columnHeaderCells()[0]), "Step 4");
    EXPECT_EQ(place->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(cell->parent(), grid);
    // Both ways back to the cell, by index and by screen position, compare pointers, so the grid
    // must hand out the same interface object for a cell each time.
    EXPECT_EQ(grid->child(grid->indexOfChild(cell)), cell) << "found again by its index";
    EXPECT_EQ(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);

    // A rest, then c' (which the Tone Multiplier writes once), in the words of the notes.
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    // Each entry moves the edit point on by one: the rest lies at step 0, column 1, and this note
    // at step 1, column 2.
    ClickKey(FForm->Key(25));
    EXPECT_EQ(Name(table->cellAt(0, 1)), "rest");
    EXPECT_EQ(Name(table->cellAt(0, 2)), NoteName(25));
    // Pins the spelling itself, since the line before takes its expected text from the same table
    // of names.
    EXPECT_EQ(NoteName(25), "c'");
    EXPECT_EQ(Name(table->cellAt(1, 1)), "rest") << "the other tracks get rests there";
}

TEST_F(AccessibilityTest, NoQuestionAboutAMissingCellEndsTheEditor) {
    QAccessibleInterface* grid = Grid();
    QAccessibleTableInterface* table = Table();
    struct Place {
        int Row;
        int Column;
    };
    // Rows 0..3 and columns 0..249 exist, so 4 and 250 are the first values past the end. The list
    // leaves the range by the row alone, by the column alone and by both.
    for (const Place p : {Place{-1, -1}, Place{-1, 0}, Place{0, -1}, Place{4, 0}, Place{0, 250},
                          Place{4, 250}, Place{1000, 1000}, Place{-1000, 3}}) {
        // No cell, but an answer to every question that Qt's bridge asks of it unchecked.
        QAccessibleInterface* none = table->cellAt(p.Row, p.Column);
        ASSERT_NE(none, nullptr) << p.Row << ", " << p.Column;
        EXPECT_FALSE(none->isValid()) << p.Row << ", " << p.Column;
        ASSERT_NE(none->tableCellInterface(), nullptr);
        EXPECT_EQ(none->tableCellInterface()->rowExtent(), 0);
        EXPECT_EQ(none->tableCellInterface()->columnExtent(), 0);
        EXPECT_FALSE(none->tableCellInterface()->isSelected());
        EXPECT_TRUE(none->tableCellInterface()->rowHeaderCells().isEmpty());
        EXPECT_TRUE(none->tableCellInterface()->columnHeaderCells().isEmpty());
        EXPECT_EQ(none->text(QAccessible::Name), "");
        // The object given for a missing cell is no child of the grid, so asking for its index
        // must not yield that of a real cell.
        EXPECT_EQ(grid->indexOfChild(none), -1);
    }
    // Unlike cellAt, child gives null outside its range. The index childCount() itself catches a
    // bound that is off by one.
    for (int index : {-1, grid->childCount(), grid->childCount() + 100}) {
        EXPECT_EQ(grid->child(index), nullptr) << index;
    }
    EXPECT_EQ(grid->indexOfChild(nullptr), -1);
    // A valid interface of another widget: indexOfChild has to tell it from a cell, not just
    // reject null.
    EXPECT_EQ(grid->indexOfChild(QAccessible::queryAccessibleInterface(FForm->Button1)), -1);
    EXPECT_EQ(grid->childAt(-5000, -5000), nullptr);
    EXPECT_EQ(table->columnDescription(-1), "");
    EXPECT_EQ(table->columnDescription(250), "");
    EXPECT_EQ(table->rowDescription(4), "");
    // The edit point past the grid, on a step that has no column.
    FForm->StringGrid1->SetEditCell(250, 1);
    // No cell lies under the edit point, so null is the right answer here and not the invalid
    // object that cellAt gives.
    EXPECT_EQ(grid->focusChild(), nullptr);
    FForm->StringGrid1->SetEditCell(-1, -1);
    EXPECT_EQ(grid->focusChild(), nullptr);
    // Every header and cell answers every question.
    for (int index = 0; index < grid->childCount(); ++index) {
        QAccessibleInterface* item = grid->child(index);
        ASSERT_NE(item, nullptr) << index;
        // child and indexOfChild must undo each other for every index, headers included. The
        // questions cast to void below have no expected answer; they only have to return.
        EXPECT_EQ(grid->indexOfChild(item), index);
        (void)item->text(QAccessible::Name);
        (void)item->text(QAccessible::Description);
        (void)item->state();
        (void)item->rect();
        // The header questions can be put only to an item that has a cell interface, so one
        // without it is passed over.
        if (QAccessibleTableCellInterface* place = item->tableCellInterface()) {
            (void)place->rowHeaderCells();
            (void)place->columnHeaderCells();
        }
    }
    // Moving the edit point and asking every question must leave the selection empty.
    EXPECT_EQ(table->selectedCellCount(), 0);
    EXPECT_TRUE(table->selectedCells().isEmpty());
}

TEST_F(AccessibilityTest, TheEditPointIsTheFocusedCellAndTheMarksAreItsStates) {
    TStringGrid* grid = FForm->StringGrid1;
    // Qt gives the keyboard focus to a widget of the active window only, so the focused state
    // cannot be tested until the activation has arrived.
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    grid->setFocus();
    QAccessibleTableInterface* table = Table();
    QTest::keyClick(grid, Qt::Key_Right);
    // EditCell gives the column first and counts the tracks from 1, while the accessible table
    // takes the row first and counts from 0. QPoint(2, 1) is therefore cellAt(0, 2).
    ASSERT_EQ(grid->EditCell(), QPoint(2, 1));
    QAccessibleInterface* cell = table->cellAt(0, 2);
    EXPECT_EQ(Grid()->focusChild(), cell);
    EXPECT_TRUE(cell->state().focused);
    EXPECT_TRUE(cell->text(QAccessible::Description).contains("edit point"));
    EXPECT_FALSE(table->cellAt(0, 1)->state().focused);

    // A QRect made from two points includes both corners, so this covers columns 3..4 and grid
    // rows 1..2, four cells. In accessible rows those are 0..1: cellAt(1, 4) is the far corner and
    // cellAt(2, 4) lies just below it.
    grid->SetSelection(QRect(QPoint(3, 1), QPoint(4, 2)), QPoint(3, 1));
    EXPECT_EQ(table->selectedCellCount(), 4);
    EXPECT_TRUE(table->cellAt(1, 4)->state().selected);
    EXPECT_TRUE(table->cellAt(1, 4)->text(QAccessible::Description).contains("selected"));
    EXPECT_FALSE(table->cellAt(2, 4)->state().selected);
    // SetPlayCell marks the cell of a single track, grid row 3 being accessible row 2, whereas
    // SetPlayColumn below marks the step in all four tracks.
    grid->SetPlayCell(6, 3);
    EXPECT_TRUE(table->cellAt(2, 6)->text(QAccessible::Description).contains("playing"));
    EXPECT_FALSE(table->cellAt(1, 6)->text(QAccessible::Description).contains("playing"));
    grid->SetPlayColumn(7);
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(table->cellAt(row, 7)->text(QAccessible::Description).contains("playing"));
    }
}

TEST_F(AccessibilityTest, ACellsFocusActionMovesTheEditPointThere) {
    QAccessibleInterface* cell = Table()->cellAt(2, 10);
    ASSERT_NE(cell->actionInterface(), nullptr);
    cell->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    // Column 10 is step 9 and accessible row 2 is Left. The action has to move all three together:
    // the step, the chosen track and the grid's own cell, whose row reads 3.
    EXPECT_EQ(EditPoint, 9);
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(FForm->StringGrid1->EditCell(), QPoint(10, 3));
}

TEST_F(AccessibilityTest, TheKeysAreButtonsNamedByTheirNotesAndPressedByTheirAction) {
    // Notes are numbered from 1, so index 0 of the name table has no key to ask for.
    for (int note = 1; note < NoteCount; ++note) {
        QAccessibleInterface* key = QAccessible::queryAccessibleInterface(FForm->Key(note));
        ASSERT_NE(key, nullptr) << note;
        EXPECT_EQ(key->role(), QAccessible::Button) << note;
        EXPECT_EQ(Name(key), NoteName(note));
        // A note that no tracker key plays has an empty letter; its description must then be empty
        // too, and not the bare word "key".
        const QString letter = TTrackerKeys::KeyLetter(note, 0);
        EXPECT_EQ(key->text(QAccessible::Description),
                  letter.isEmpty() ? QString() : "key " + letter)
            << NoteName(note).toStdString();
        ASSERT_NE(key->actionInterface(), nullptr);
        EXPECT_TRUE(key->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
    // The loop takes its expected text from KeyLetter, so a literal is needed to pin one real
    // value.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(FForm->Key(1))->text(QAccessible::Description),
              "key Z");
    QAccessible::queryAccessibleInterface(FForm->Key(25))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // One action must do a whole press and release: the note is stored at step 0 of the first
    // track, the edit point goes to 1, and the key has its white back.
    EXPECT_EQ(SongPatterns[0][0], 25) << "the press entered c'";
    EXPECT_EQ(EditPoint, 1);
    EXPECT_EQ(FForm->Key(25)->Color(), QColor(Qt::white)) << "released again";
}

TEST_F(AccessibilityTest, TheKeyboardIsOneTabStopWalkedWithTheArrowsAndPressedWithSpace) {
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    // Button7 comes just before the keyboard in the tab order, so a single Tab must land on a key.
    FForm->Button7->setFocus(Qt::TabFocusReason);
    // Taken before the key has the focus; any difference in the later picture counts as the focus
    // being drawn.
    const QImage unfocused = FForm->Key(1)->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), FForm->Key(1));
    EXPECT_NE(FForm->Key(1)->grab().toImage(), unfocused) << "the focus is drawn";
    QTest::keyClick(FForm->Key(1), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), FForm->Key(2)) << "cis";
    // The tab stop travels with the focus: the key left behind gives it up and the new one takes
    // it, so Tab need not pass through every key.
    EXPECT_EQ(FForm->Key(1)->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(FForm->Key(2)->focusPolicy(), Qt::TabFocus) << "Tab comes back to it";
    QTest::keyClick(FForm->Key(2), Qt::Key_Left);
    // The first Left goes from key 2 to key 1; this second one meets the lower end and must not
    // wrap round to key 41.
    QTest::keyClick(FForm->Key(1), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), FForm->Key(1)) << "the lowest key stays";
    QTest::keyClick(FForm->Key(1), Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), FForm->Key(41));
    QTest::keyClick(FForm->Key(41), Qt::Key_Space);
    // Every press enters a note and moves the edit point on, so the presses that follow are looked
    // for at steps 1 and 2.
    EXPECT_EQ(SongPatterns[0][0], 41) << "Space presses the key";
    QTest::keyClick(FForm->Key(41), Qt::Key_Home);
    QTest::keyClick(FForm->Key(1), Qt::Key_Return);
    EXPECT_EQ(SongPatterns[0][1], 1) << "Enter presses it too";
    // Z is the tracker letter of note 1, and must reach the tracker keys although a piano key has
    // the focus.
    QTest::keyClick(FForm->Key(1), Qt::Key_Z);
    EXPECT_EQ(SongPatterns[0][2], 1) << "the tracker keys still work there";
    // Shift+Tab goes back to Stop, Tab then to the grid.
    QTest::keyClick(FForm->Key(1), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), FForm->Button7);
}

TEST_F(AccessibilityTest, EveryControlOfTheWindowAndTheSoundDialogHasAName) {
    // A failed ASSERT in here returns from the lambda alone; the test goes on with the checks
    // after the call.
    const auto check = [](QWidget* top) {
        for (QWidget* widget : top->findChildren<QWidget*>()) {
            // Left out are widgets that the keyboard cannot reach as controls of their own: those
            // without focus, in another window, hidden, or passing the focus to a proxy, and the
            // parts inside a spin box, where the spin box carries the name.
            if (widget->focusPolicy() == Qt::NoFocus || widget->window() != top ||
                !widget->isVisibleTo(top) || widget->focusProxy() != nullptr ||
                qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr) {
                continue;
            }
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(iface, nullptr);
            // EXPECT lets one run report every nameless control, each with its class and place,
            // since many have nothing else to be recognised by.
            EXPECT_FALSE(Name(iface).isEmpty())
                << widget->metaObject()->className() << " at " << widget->x() << "," << widget->y()
                << " in " << top->windowTitle().toStdString();
        }
    };
    check(FWindow.get());
    EXPECT_EQ(Name(QAccessible::queryAccessibleInterface(FForm->Edit1)), "Tone Length:");
    EXPECT_EQ(Name(QAccessible::queryAccessibleInterface(FForm->CSpinEdit1)), "Tone Multiplier");

    TTrackSoundDialog dialog(TrackSound{}, "Front", FWindow.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    check(&dialog);
    EXPECT_EQ(Name(QAccessible::queryAccessibleInterface(dialog.EnvelopeValues[0])), "Attack:");
    // AMFrequency counts the levels from 0 and the names count from 1, so index 7 is "AM 8".
    EXPECT_EQ(Name(QAccessible::queryAccessibleInterface(dialog.AMFrequency(7))),
              "Frequency of AM 8");
    QAccessibleInterface* period = QAccessible::queryAccessibleInterface(dialog.PeriodPicture);
    EXPECT_EQ(period->role(), QAccessible::Graphic);
    // The text is fixed, while the frames are a constant of the dialog: 4 ms at 96 kHz are 384
    // frames. The message prints the constant to show whether the two have parted.
    EXPECT_EQ(period->text(QAccessible::Description), "waveform of c', 4 ms")
        << TTrackSoundDialog::PeriodFrames << " frames at 96 kHz";
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(dialog.NotePicture);
    EXPECT_EQ(note->role(), QAccessible::Graphic);
    EXPECT_EQ(note->text(QAccessible::Description), "the whole note, 100 ms");
}

TEST_F(AccessibilityTest, TheSoundDialogIsWalkedWithTheKeyboardAlone) {
    TTrackSoundDialog dialog(TrackSound{}, "Front", FWindow.get());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.WaveformBox->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited;
    // The walk normally ends at the break, when Tab meets the first widget again. The limit of 60
    // keeps the test from running for ever if it never does.
    for (int i = 0; i < 60 && dialog.focusWidget() != nullptr; ++i) {
        QWidget* focus = dialog.focusWidget();
        if (!visited.isEmpty() && focus == visited.first()) {
            break;
        }
        visited << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    ASSERT_FALSE(visited.isEmpty());
    // A control counts as reached when Tab stopped on it or on a widget inside it, which matters
    // for a table whose cells hold boxes.
    const auto reached = [&](QWidget* control) {
        for (QWidget* w : visited) {
            if (w == control || control->isAncestorOf(w)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(reached(dialog.WaveformBox));
    EXPECT_TRUE(reached(dialog.EnvelopeBox));
    EXPECT_TRUE(reached(dialog.MultiplierBox));
    EXPECT_TRUE(reached(dialog.AMTable));
    EXPECT_TRUE(reached(dialog.TryButton));
    EXPECT_TRUE(reached(dialog.ResetButton));
    // Fails as well when the limit cut the walk short in the middle of a round.
    EXPECT_EQ(dialog.focusWidget(), visited.first()) << "Tab comes round";
    // Space toggles the envelope, which enables its values.
    dialog.EnvelopeBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.EnvelopeBox, Qt::Key_Space);
    // The dialog was opened with TrackSound{}, which has no envelope, so one Space must turn it
    // on.
    EXPECT_TRUE(dialog.Sound().Envelope);
    EXPECT_TRUE(dialog.EnvelopeValues[0]->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "Escape cancels";
}

// A dark palette of the kind desktops give: light text on dark cells.
TEST_F(AccessibilityTest, TheMarksStandOutFromTheirCellsOnADarkPalette) {
    TStringGrid* grid = FForm->StringGrid1;
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, QColor(35, 35, 35));
    // Only the grid gets this palette, so the marks must follow the widget's own colours and not
    // the application's.
    grid->setPalette(dark);
    using mark_colours::Contrast;
    using mark_colours::MinimumContrast;
    const QColor base = dark.color(QPalette::Base);
    // Contrast is needed in two layers: each mark against the plain cell behind it, and the note's
    // text against the mark.
    EXPECT_GE(Contrast(grid->SelectionColour(), base), MinimumContrast) << "the selection";
    EXPECT_GE(Contrast(TStringGrid::PlayMarkColour(), base), MinimumContrast) << "the play mark";
    EXPECT_GE(Contrast(mark_colours::PlayText(dark), TStringGrid::PlayMarkColour()),
              MinimumContrast)
        << "a note on the play mark";
    EXPECT_GE(Contrast(mark_colours::SelectionText(dark), grid->SelectionColour()), MinimumContrast)
        << "a note in the selection";

    // The frame as drawn, against the cell it stands on: plain, selected, played, both.
    struct FrameCase {
        const char* Name;
        bool Selected;
        bool Played;
    };
    // All four combinations, because the frame has to stay visible on whichever background the two
    // marks leave in the cell.
    for (const FrameCase& c :
         {FrameCase{"plain", false, false}, FrameCase{"selected", true, false},
          FrameCase{"played", false, true}, FrameCase{"selected and played", true, true}}) {
        // Column 3 and grid row 2 are the model's index (1, 3) read below. The selection, columns
        // 2..4 and rows 2..3, contains that cell, and so does play column 3.
        grid->SetEditCell(3, 2);
        // The empty rectangle and the column -1 on the next line take away the marks of the case
        // before, so each picture shows its own case only.
        grid->SetSelection(c.Selected ? QRect(QPoint(2, 2), QPoint(4, 3)) : QRect(), QPoint(3, 2));
        grid->SetPlayColumn(c.Played ? 3 : -1);
        const QImage image = grid->viewport()->grab().toImage();
        const QRect rect = grid->visualRect(grid->model()->index(1, 3));
        const qreal scale = image.devicePixelRatio();
        // visualRect gives logical pixels and the picture is in device pixels: at a ratio of 2 the
        // point (10, 4) is read at pixel (20, 8).
        const auto at = [&](QPoint p) { return image.pixelColor((QPointF(p) * scale).toPoint()); };
        // The frame is sampled one pixel in from the left edge at half height, and the background
        // six pixels in from the bottom right corner, away from the frame.
        const QColor frame = at(rect.topLeft() + QPoint(1, rect.height() / 2));
        const QColor cell = at(rect.bottomRight() - QPoint(6, 6));
        EXPECT_GE(Contrast(frame, cell), MinimumContrast)
            << c.Name << ": frame " << frame.name().toStdString() << " on "
            << cell.name().toStdString();
        // A plain cell may look just like the base, so its limit is only 1.0; a selected or played
        // one must stand out from it.
        EXPECT_GE(Contrast(cell, base), c.Selected || c.Played ? MinimumContrast : 1.0) << c.Name;
    }
}

TEST_F(AccessibilityTest, TheDefaultPaletteKeepsTheMarksColours) {
    TStringGrid* grid = FForm->StringGrid1;
    // Written as literals, so that work on dark palettes cannot shift the usual colours unnoticed.
    // PlayMarkColour is static and thus has no palette to follow, while the other two are asked of
    // the grid.
    EXPECT_EQ(grid->EditMarkColour(), QColor(204, 0, 0));
    EXPECT_EQ(TStringGrid::PlayMarkColour(), QColor(255, 214, 102));
    EXPECT_EQ(grid->SelectionColour(),
              grid->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(AccessibilityTest, TheDialogsTablesAnswerEveryQuestionAboutMissingCells) {
    TTrackSoundDialog dialog(TrackSound{}, "Front", FWindow.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // This dialog is not shown, unlike the one above, so its table has to answer while hidden.
    KeysDialog keys(FWindow->KeyRows(), FWindow.get());
    auto* keyTable = keys.findChild<QTableWidget*>();
    ASSERT_NE(keyTable, nullptr);
    for (QTableView* view :
         {static_cast<QTableView*>(dialog.AMTable), static_cast<QTableView*>(keyTable)}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(iface, nullptr);
        QAccessibleTableInterface* table = iface->tableInterface();
        ASSERT_NE(table, nullptr);
        // Here x is the row and y the column, as the call to cellAt shows: QPoint(rowCount(), 0)
        // is one row past the end.
        for (const QPoint p : {QPoint(-1, -1), QPoint(table->rowCount(), 0),
                               QPoint(0, table->columnCount()), QPoint(-5, 2)}) {
            QAccessibleInterface* none = table->cellAt(p.x(), p.y());
            ASSERT_NE(none, nullptr);
            EXPECT_FALSE(none->isValid());
            ASSERT_NE(none->tableCellInterface(), nullptr);
            EXPECT_EQ(none->tableCellInterface()->rowExtent(), 0);
            EXPECT_FALSE(none->tableCellInterface()->isSelected());
        }
        // Runs one index too far on either side, where child must give null, and asks every real
        // child in between.
        for (int index = -1; index <= iface->childCount(); ++index) {
            QAccessibleInterface* item = iface->child(index);
            if (index < 0 || index == iface->childCount()) {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_NE(item, nullptr) << index;
            EXPECT_EQ(iface->indexOfChild(item), index);
            (void)item->text(QAccessible::Name);
            (void)item->rect();
            (void)item->state();
        }
    }
    QAccessibleTableInterface* levels =
        QAccessible::queryAccessibleInterface(dialog.AMTable)->tableInterface();
    EXPECT_EQ(levels->rowCount(), 8);
    EXPECT_EQ(levels->columnDescription(1), "Waveform");
    EXPECT_EQ(levels->rowDescription(0), "AM 1");
    // Row 7, column 2 is the frequency of the eighth level. The cell has no text of its own to
    // offer, so its name must come from the box.
    QAccessibleInterface* frequency = levels->cellAt(7, 2);
    EXPECT_EQ(Name(frequency), "Frequency of AM 8") << "named by the box it holds";
    ASSERT_EQ(frequency->childCount(), 1);
    // Compares the widget behind the child, which shows that the cell leads to the real box, where
    // the value can be changed.
    EXPECT_EQ(frequency->child(0)->object(), dialog.AMFrequency(7));
    ASSERT_EQ(frequency->tableCellInterface()->rowHeaderCells().size(), 1);
    EXPECT_EQ(Name(frequency->tableCellInterface()->rowHeaderCells()[0]), "AM 8");
    QAccessibleTableInterface* help =
        QAccessible::queryAccessibleInterface(keyTable)->tableInterface();
    // Column 1 of the keys table holds the second half of each pair from KeyRows, so the first row
    // is checked against its source.
    EXPECT_EQ(Name(help->cellAt(0, 1)), FWindow->KeyRows()[0].second);
}
