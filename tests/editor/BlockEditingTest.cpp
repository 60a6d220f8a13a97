// Working on blocks of steps through the real window: the cursor keys, the selection by keys and
// by mouse, the block commands from their keys with their undo, the system clipboard, the
// notices of what was refused, and the number boxes that keep their keys.

#include "EditingTestSupport.h"
#include "MarkColours.h"

#include "SongFile.h"
#include "SongSketch.h"
#include "TrackerKeys.h"

#include <QClipboard>
#include <QMenuBar>
#include <QSpinBox>

namespace {

using testsongs::Differences;
using testsongs::Sketch;
using Tracks = std::array<std::string, TrackCount>;

// A rectangle of grid cells from its corners (column, row).
QRect Cells(int col1, int row1, int col2, int row2) {
    // QRect built from two points includes both, so Cells(5, 1, 7, 1) is three columns wide and
    // one row high. The top left corner must come first, as nothing here swaps the corners.
    return QRect(QPoint(col1, row1), QPoint(col2, row2));
}

// Tests here use two numberings: grid cells are (column, row) from 1, while steps and tracks count
// from 0. Step i of track t is therefore cell (i + 1, t + 1), so a click on cell (5, 2) puts the
// edit point at step 4 of track 1.
class BlockEditingTest : public EditingTest {
  protected:
    // Puts song into the store and shows it, as a load would.
    void SetSong(const Tracks& tracks) {
        // A sketch names a start step and the values from there, with value*count for a run:
        // "0:1,2,0*3" is 1, 2 and three rests. The store is assigned directly, without an edit
        // command, so the grid has to be filled by hand below.
        SongPatterns = Sketch(tracks);
        for (int t = 0; t < TrackCount; ++t) {
            for (int i = 0; i < SongLength; ++i) {
                FForm->StringGrid1->SetCells(i + 1, t + 1,
                                             QString::fromStdString(StepText(SongPatterns[t][i])));
            }
        }
    }

    // The grid cells that do not show what the store holds.
    std::string StaleCells() const {
        std::string stale;
        for (int t = 0; t < TrackCount; ++t) {
            for (int i = 0; i + 1 < SongLength; ++i) {
                if (Cell(i + 1, t + 1).toStdString() != StepText(SongPatterns[t][i])) {
                    // Gathered as text and not as a flag, so that a failed comparison with ""
                    // names the cells, such as "track 1 step 4; ".
                    stale += "track " + std::to_string(t) + " step " + std::to_string(i) + "; ";
                }
            }
        }
        return stale;
    }

    QPoint Centre(int ACol, int ARow) const {
        TStringGrid* grid = FForm->StringGrid1;
        // The model has no row for the grid's row 0, hence ARow - 1, but it does have column 0, so
        // ACol goes in unchanged.
        const QModelIndex index = grid->model()->index(ARow - 1, ACol);
        // Scrolling has to come before visualRect, which answers in viewport coordinates: a column
        // out of view would give a point that no click can hit. A point kept from an earlier call
        // goes stale once a later call scrolls.
        grid->scrollTo(index);
        return grid->visualRect(index).center();
    }

    void ShiftClick(int ACol, int ARow) {
        // Centre is evaluated before the click is sent, so the target is in view by then, and the
        // anchor stays where the last plain click or press put it.
        QTest::mouseClick(FForm->StringGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          Centre(ACol, ARow));
    }

    QRect Selection() const { return FForm->StringGrid1->Selection(); }
    QClipboard* Clipboard() const { return QGuiApplication::clipboard(); }
};

// Start is a cell and EditPoint a step, so "Right" from column 5 goes from step 4 to step 5. With
// Shift the starting cell stays as the anchor: Shift+Down and Shift+Left from (5, 2) end on (4,
// 3), and the rectangle between them is columns 4 to 5, rows 2 to 3. A return to the anchor gives
// no selection rather than one of a single cell.
TEST_F(BlockEditingTest, CursorKeysMoveTheEditPointAndShiftExtendsTheSelection) {
    struct Case {
        const char* Name;
        QPoint Start;
        std::vector<QKeySequence> Keys;
        int EditPoint;
        int Track;
        QRect Selection;
    } cases[] = {
        {"Right", {5, 1}, {QKeySequence("Right")}, 5, 0, {}},
        {"Left", {5, 1}, {QKeySequence("Left")}, 3, 0, {}},
        {"Home", {40, 2}, {QKeySequence("Home")}, 0, 1, {}},
        {"End goes to the track's end mark", {40, 2}, {QKeySequence("End")}, 3, 1, {}},
        {"End on an empty track", {40, 3}, {QKeySequence("End")}, 0, 2, {}},
        {"End on a full track stops at the last column", {3, 4}, {QKeySequence("End")}, 248, 3, {}},
        {"Right at the last column", {249, 1}, {QKeySequence("Right")}, 248, 0, {}},
        {"Left at step 0", {1, 1}, {QKeySequence("Left")}, 0, 0, {}},
        {"Up at Front", {7, 1}, {QKeySequence("Up")}, 6, 0, {}},
        {"Down at Right", {7, 4}, {QKeySequence("Down")}, 6, 3, {}},
        {"Down chooses the track below", {7, 2}, {QKeySequence("Down")}, 6, 2, {}},
        {"Shift+Right twice",
         {5, 1},
         {QKeySequence("Shift+Right"), QKeySequence("Shift+Right")},
         6,
         0,
         Cells(5, 1, 7, 1)},
        {"Shift+Down and Shift+Left",
         {5, 2},
         {QKeySequence("Shift+Down"), QKeySequence("Shift+Left")},
         3,
         2,
         Cells(4, 2, 5, 3)},
        {"a plain arrow clears",
         {5, 1},
         {QKeySequence("Shift+Right"), QKeySequence("Right")},
         6,
         0,
         {}},
        {"Shift+End", {2, 2}, {QKeySequence("Shift+End")}, 3, 1, Cells(2, 2, 4, 2)},
        {"Shift+Home", {4, 1}, {QKeySequence("Shift+Home")}, 0, 0, Cells(1, 1, 4, 1)},
        {"back over the anchor",
         {5, 1},
         {QKeySequence("Shift+Right"), QKeySequence("Shift+Left"), QKeySequence("Shift+Left")},
         3,
         0,
         Cells(4, 1, 5, 1)},
        {"back onto the anchor selects nothing",
         {5, 1},
         {QKeySequence("Shift+Right"), QKeySequence("Shift+Left")},
         4,
         0,
         {}},
    };
    for (const Case& c : cases) {
        // The four lengths serve the End cases: five steps, three steps, none, and a full track
        // with no end mark to stop at. On the second track the values fill steps 0 to 2, so End
        // lands on step 3.
        SetSong({"0:1,2,3,4,5", "0:1,2,3", "", "0:9*250"});
        ClickCell(c.Start.x(), c.Start.y());
        for (const QKeySequence& keys : c.Keys) {
            TypeKeys(keys);
        }
        TStringGrid* grid = FForm->StringGrid1;
        EXPECT_EQ(EditPoint, c.EditPoint) << c.Name;
        // Label, radio group, current cell and frame each show the edit point in their own way,
        // and one key has to move them all together.
        EXPECT_EQ(FForm->Label25->text(), QString::number(c.EditPoint)) << c.Name;
        EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), c.Track) << c.Name << ": the radio follows";
        EXPECT_EQ(grid->Col(), c.EditPoint + 1) << c.Name << ": the current cell";
        EXPECT_EQ(grid->Row(), c.Track + 1) << c.Name;
        EXPECT_EQ(grid->EditCell(), QPoint(c.EditPoint + 1, c.Track + 1)) << c.Name;
        EXPECT_EQ(Selection(), c.Selection) << c.Name;
        // An overlap is enough here: a column cut by the view's edge still counts as in view.
        EXPECT_TRUE(grid->viewport()->rect().intersects(
            grid->visualRect(grid->model()->index(c.Track, c.EditPoint + 1))))
            << c.Name << ": in view";
    }
}

TEST_F(BlockEditingTest, TheMouseSelectsByDragAndShiftClick) {
    TStringGrid* grid = FForm->StringGrid1;
    QWidget* view = grid->viewport();

    // The press sets the anchor at (3, 1); each move with the button held then stretches the
    // rectangle from there to the cell under the pointer.
    QTest::mousePress(view, Qt::LeftButton, {}, Centre(3, 1));
    QTest::mouseMove(view, Centre(4, 2));
    EXPECT_EQ(Selection(), Cells(3, 1, 4, 2)) << "while dragging";
    QTest::mouseMove(view, Centre(6, 3));
    QTest::mouseRelease(view, Qt::LeftButton, {}, Centre(6, 3));
    EXPECT_EQ(Selection(), Cells(3, 1, 6, 3));
    EXPECT_EQ(EditPoint, 5) << "the edit point follows the pointer";
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 2);

    // Moving with no button held after the release selects nothing more.
    QTest::mouseMove(view, Centre(9, 4));
    EXPECT_EQ(Selection(), Cells(3, 1, 6, 3));

    // The anchor of the finished drag still holds, so the rectangle grows from (3, 1) and not from
    // the drag's last cell.
    ShiftClick(8, 4);
    EXPECT_EQ(Selection(), Cells(3, 1, 8, 4)) << "Shift+click extends from the anchor";
    EXPECT_EQ(EditPoint, 7);

    ClickCell(10, 2);
    EXPECT_TRUE(Selection().isNull()) << "a plain click clears";
    // The plain click moved the anchor to (10, 2). The target lies left of it and above, and the
    // selection must still come out with its top left corner first: (7, 1) to (10, 2).
    ShiftClick(7, 1);
    EXPECT_EQ(Selection(), Cells(7, 1, 10, 2)) << "from the clicked cell, leftwards and up";

    // A drag that comes back to its first cell selects nothing; nor does column 0.
    QTest::mousePress(view, Qt::LeftButton, {}, Centre(12, 3));
    QTest::mouseMove(view, Centre(13, 3));
    QTest::mouseMove(view, Centre(12, 3));
    QTest::mouseRelease(view, Qt::LeftButton, {}, Centre(12, 3));
    EXPECT_TRUE(Selection().isNull());
    // Column 0 holds no step, so the click is ignored as a whole: the edit point stays at step 11,
    // where the drag on column 12 left it.
    ShiftClick(0, 3);
    EXPECT_TRUE(Selection().isNull());
    EXPECT_EQ(EditPoint, 11);
    // Dragged past the right edge, the selection goes on into the columns beyond it, scrolling
    // them into view; back past the left edge it comes back.
    ClickCell(1, 1);
    // Taken once, before the drag scrolls the grid; afterwards just its height is used, which
    // sideways scrolling leaves alone.
    const QPoint start = Centre(2, 1);
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    // The number of columns that fit in the view, taking each to be as wide as column 1. An edit
    // point beyond it cannot be reached without scrolling.
    const int visible = view->width() / grid->columnWidth(1);
    const QPoint right(view->width() + 20, start.y());
    for (int i = 0; i < visible + 10; ++i) {
        // The pointer rests 20 pixels outside the view and shifts by one pixel each time, so that
        // no two moves in a row have the same position.
        QTest::mouseMove(view, right + QPoint(i % 2, 0));
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, right);
    // The bound sits five below the number of moves beyond the view's width, so the test does not
    // depend on exactly how many columns each move scrolls.
    EXPECT_GE(EditPoint, visible + 5) << "past the view's " << visible << " columns";
    // How far the drag got is not fixed, so the right end is worked out from the edit point; the
    // anchor remains column 2.
    EXPECT_EQ(Selection(), Cells(2, 1, EditPoint + 1, 1));
    EXPECT_TRUE(view->rect().intersects(grid->visualRect(grid->model()->index(0, EditPoint + 1))))
        << "the dragged-to column is in view";
}

// Rests count towards a track's length and end marks do not: with lengths 2, 5, 0 and 1 the
// selection is columns 1 to 5 over all four rows, the empty track included. A song without steps
// yields no selection at all.
TEST_F(BlockEditingTest, SelectAllTakesEveryTrackToTheEndOfTheLongest) {
    struct Case {
        const char* Name;
        Tracks Song;
        QRect Selection;
    } cases[] = {
        {"tracks of different lengths", {"0:1,2", "0:0*5", "", "0:3"}, Cells(1, 1, 5, 4)},
        {"a full track", {"0:1*250"}, Cells(1, 1, 250, 4)},
        {"an empty song", {}, {}},
    };
    for (const Case& c : cases) {
        SetSong(c.Song);
        ClickCell(3, 2);
        // Read after the click, so that just the effect of Ctrl+A is measured.
        const int steps = History().Stack().count();
        TypeKeys(QKeySequence("Ctrl+A"));
        EXPECT_EQ(Selection(), c.Selection) << c.Name;
        EXPECT_EQ(EditPoint, 2) << c.Name << ": the edit point stays";
        EXPECT_EQ(History().Stack().count(), steps) << c.Name << ": a selection is no change";
        EXPECT_FALSE(FWindow->isWindowModified()) << c.Name;
    }
    // With every step selected, a copy holds the whole song.
    SetSong({"0:1*250", "0:2*250", "0:3*250", "0:4*250"});
    TypeKeys(QKeySequence("Ctrl+A"));
    TypeKeys(QKeySequence("Ctrl+C"));
    const QStringList lines = Clipboard()->text().split('\n');
    // An assertion that stops the test, because the loop below indexes four lines.
    ASSERT_EQ(lines.size(), 4);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(lines[t], QStringList(250, QString::number(t + 1)).join(',')) << t;
    }
}

TEST_F(BlockEditingTest, TheSelectionIsDrawnApartFromThePlayMarkAndTheEditFrame) {
    TStringGrid* grid = FForm->StringGrid1;
    // Sets up the three marks apart from each other where possible: the selection covers columns 2
    // to 3 of rows 1 to 2, the edit frame is on (3, 2), and the play mark is on column 6.
    ClickCell(2, 1);
    ShiftClick(3, 2);
    grid->SetPlayColumn(6);
    const QImage image = grid->viewport()->grab().toImage();
    const auto at = [&](int ACol, int ARow, int dx, int dy) {
        const QRect rect = grid->visualRect(grid->model()->index(ARow - 1, ACol));
        const qreal scale = image.devicePixelRatio();
        // The offsets count from the cell's left edge and its lowest pixel row, so a negative dy
        // goes up. The image is in device pixels, hence the scale: at a ratio of 2, the point (10,
        // 20) is read at (20, 40).
        return image.pixelColor((QPointF(rect.left() + dx, rect.bottom() + dy) * scale).toPoint());
    };
    // Below the text and inside the grid lines.
    EXPECT_EQ(at(2, 1, 5, -3), grid->SelectionColour()) << "a selected cell";
    EXPECT_EQ(at(2, 2, 5, -3), grid->SelectionColour());
    EXPECT_EQ(at(6, 3, 5, -3), TStringGrid::PlayMarkColour()) << "the play mark";
    // Over the selection the frame takes the variant of its red that stands out from it.
    EXPECT_EQ(at(3, 2, 1, -12), mark_colours::EditFrame(grid->SelectionColour()))
        << "the edit point's frame";
    // Cell (5, 3) lies outside the selection, the play column and the edit frame, so it gives the
    // bare background to compare with.
    const QColor plain = at(5, 3, 5, -3);
    for (const QColor& mark :
         {grid->SelectionColour(), TStringGrid::PlayMarkColour(), grid->EditMarkColour()}) {
        EXPECT_NE(plain, mark) << "an unmarked cell";
    }
    EXPECT_NE(grid->SelectionColour(), TStringGrid::PlayMarkColour());
}

// Commands without Shift work on the edit point's track or on the selection's tracks, and Shift
// widens Insert and Backspace to all four. For transposing, Shift means an octave in place of a
// semitone: Ctrl+Shift+Up turns 2 and 3 into 14 and 15. Without a selection the whole track is
// transposed.
TEST_F(BlockEditingTest, EachCommandIsOneStepOfUndoWithTheEditPointAndTheSelection) {
    // The lengths 4, 3, 1 and 2 differ so that blocks cross end marks. Delete over cells (2, 2) to
    // (5, 3) writes rests to steps 1 to 4 of two tracks; the third track held one step and is five
    // long afterwards, its end mark overwritten.
    const Tracks song = {"0:1,2,3,4", "0:5,6,7", "0:8", "0:13,14"};
    struct Case {
        const char* Name;
        QPoint Click;
        QPoint ShiftClick; // (0, 0) for none
        // A paste starts at the edit point, not at the selection's corner: after the clicks (2, 1)
        // and (3, 2), "9" lands on step 2 of track 1. What does not fit is dropped: "7,7,7" at
        // step 248 writes steps 248 and 249.
        const char* Clipboard;
        QKeySequence Keys;
        Tracks Wanted;
        // After a paste this is the step behind the block: three columns at step 10 give 13, and
        // at the end of the song it may be 250, past the last step. Backspace moves it one back,
        // or to the start of the removed selection.
        int EditPoint;
        QRect Selection;
    } cases[] = {
        {"Delete a step",
         {2, 1},
         {},
         nullptr,
         QKeySequence("Del"),
         {"0:1,0,3,4", "0:5,6,7", "0:8", "0:13,14"},
         1,
         {}},
        {"Delete a block over an end mark",
         {2, 2},
         {5, 3},
         nullptr,
         QKeySequence("Del"),
         {"0:1,2,3,4", "0:5,0,0,0,0", "0:8,0,0,0,0", "0:13,14"},
         4,
         Cells(2, 2, 5, 3)},
        {"Cut",
         {3, 1},
         {4, 1},
         nullptr,
         QKeySequence("Ctrl+X"),
         {"0:1,2,0,0", "0:5,6,7", "0:8", "0:13,14"},
         3,
         Cells(3, 1, 4, 1)},
        {"Paste at the edit point",
         {11, 2},
         {},
         "1,3,0\n0,0,5",
         QKeySequence("Ctrl+V"),
         // Every track ends at its first end mark: the paste lengthens them all with rests.
         {"0:1,2,3,4,0*9", "0:5,6,7,0*7,1,3,0", "0:8,0*11,5", "0:13,14,0*11"},
         13,
         {}},
        {"Paste over a selection clears it",
         {2, 1},
         {3, 2},
         "9",
         QKeySequence("Ctrl+V"),
         {"0:1,2,3,4", "0:5,6,9", "0:8,0,0", "0:13,14,0"},
         3,
         {}},
        {"Paste past the last step",
         {249, 1},
         {},
         "7,7,7",
         QKeySequence("Ctrl+V"),
         {"0:1,2,3,4,0*244,7,7", "0:5,6,7,0*247", "0:8,0*249", "0:13,14,0*248"},
         250,
         {}},
        {"Insert",
         {2, 1},
         {},
         nullptr,
         QKeySequence("Ins"),
         {"0:1,0,2,3,4", "0:5,6,7", "0:8", "0:13,14"},
         1,
         {}},
        {"Shift+Insert",
         {2, 2},
         {},
         nullptr,
         QKeySequence("Shift+Ins"),
         {"0:1,0,2,3,4", "0:5,0,6,7", "0:8,0", "0:13,0,14"},
         1,
         {}},
        {"Insert as many rests as selected",
         {2, 1},
         {3, 2},
         nullptr,
         QKeySequence("Ins"),
         {"0:1,0,0,2,3,4", "0:5,0,0,6,7", "0:8", "0:13,14"},
         2,
         Cells(2, 1, 3, 2)},
        {"Backspace",
         {3, 1},
         {},
         nullptr,
         QKeySequence("Backspace"),
         {"0:1,3,4", "0:5,6,7", "0:8", "0:13,14"},
         1,
         {}},
        {"Shift+Backspace",
         {3, 3},
         {},
         nullptr,
         QKeySequence("Shift+Backspace"),
         {"0:1,3,4", "0:5,7", "0:8 1:255", "0:13"},
         1,
         {}},
        {"Backspace removes the selected steps",
         {2, 1},
         {3, 2},
         nullptr,
         QKeySequence("Backspace"),
         {"0:1,4", "0:5", "0:8", "0:13,14"},
         1,
         {}},
        {"Ctrl+Up transposes the track",
         {1, 2},
         {},
         nullptr,
         QKeySequence("Ctrl+Up"),
         {"0:1,2,3,4", "0:6,7,8", "0:8", "0:13,14"},
         0,
         {}},
        {"Ctrl+Down",
         {1, 4},
         {},
         nullptr,
         QKeySequence("Ctrl+Down"),
         {"0:1,2,3,4", "0:5,6,7", "0:8", "0:12,13"},
         0,
         {}},
        {"Ctrl+Shift+Up transposes the selection",
         {2, 1},
         {3, 3},
         nullptr,
         QKeySequence("Ctrl+Shift+Up"),
         {"0:1,14,15,4", "0:5,18,19", "0:8", "0:13,14"},
         2,
         Cells(2, 1, 3, 3)},
        {"Ctrl+Shift+Down",
         {1, 4},
         {},
         nullptr,
         QKeySequence("Ctrl+Shift+Down"),
         {"0:1,2,3,4", "0:5,6,7", "0:8", "0:1,2"},
         0,
         {}},
        {"Ctrl+Delete ends the track",
         {3, 1},
         {},
         nullptr,
         QKeySequence("Ctrl+Del"),
         {"0:1,2 250:255*5", "0:5,6,7", "0:8", "0:13,14"},
         2,
         {}},
    };
    for (const Case& c : cases) {
        SetSong(song);
        ClickCell(c.Click.x(), c.Click.y());
        // The point (0, 0) can stand for no click because steps and tracks start at column and row
        // 1.
        if (!c.ShiftClick.isNull()) {
            ShiftClick(c.ShiftClick.x(), c.ShiftClick.y());
        }
        if (c.Clipboard != nullptr) {
            Clipboard()->setText(c.Clipboard);
        }
        // The state is recorded after the clicks and before the key, since undo has to bring back
        // the selection, its anchor and the frame as well as the song.
        const SongView before = View();
        const QRect selectionBefore = Selection();
        const QPoint anchorBefore = FForm->StringGrid1->Anchor();
        const QPoint frameBefore = FForm->StringGrid1->EditCell();
        const int steps = History().Stack().count();

        TypeKeys(c.Keys);
        EXPECT_EQ(Differences(SongPatterns, Sketch(c.Wanted)), "") << c.Name;
        EXPECT_EQ(EditPoint, c.EditPoint) << c.Name;
        EXPECT_EQ(FForm->Label25->text(), QString::number(c.EditPoint)) << c.Name;
        EXPECT_EQ(Selection(), c.Selection) << c.Name;
        EXPECT_EQ(StaleCells(), "") << c.Name;
        // A paste that lengthens all four tracks still has to be a single step, or one undo would
        // leave the song half changed.
        EXPECT_EQ(History().Stack().count(), steps + 1) << c.Name << " is one step";
        EXPECT_TRUE(FWindow->isWindowModified()) << c.Name;
        const SongView after = View();

        Undo();
        EXPECT_EQ(View(), before) << c.Name << ", undone";
        EXPECT_EQ(Selection(), selectionBefore) << c.Name << ", undone";
        EXPECT_EQ(FForm->StringGrid1->Anchor(), anchorBefore) << c.Name << ", undone";
        EXPECT_EQ(FForm->StringGrid1->EditCell(), frameBefore) << c.Name << ", undone";
        // Besides testing redo, this leaves the command applied, so the next case starts with no
        // undone step waiting on the stack.
        TypeKeys(QKeySequence("Ctrl+Y"));
        EXPECT_EQ(View(), after) << c.Name << ", redone";
        EXPECT_EQ(Selection(), c.Selection) << c.Name << ", redone";
    }
}

// End marks are copied as rests. In cells (3, 2) to (5, 3), track 1 has 7 at step 2 and nothing
// after it, and track 2 ended before, which gives "7,0,0" and "0,0,0". A value such as 200, which
// no key enters, is copied as it is.
TEST_F(BlockEditingTest, CopyAndCutPutTheBlockOnTheClipboardAsText) {
    struct Case {
        const char* Name;
        QPoint Click;
        QPoint ShiftClick;
        QKeySequence Keys;
        const char* Text;
    } cases[] = {
        {"the step at the edit point", {2, 1}, {}, QKeySequence("Ctrl+C"), "2"},
        {"a block with an end mark", {3, 2}, {5, 3}, QKeySequence("Ctrl+C"), "7,0,0\n0,0,0"},
        {"values no key enters", {1, 4}, {2, 4}, QKeySequence("Ctrl+X"), "200,41"},
    };
    for (const Case& c : cases) {
        SetSong({"0:1,2,3", "0:5,6,7", "0:8", "0:200,41"});
        // A known text goes in first, so a copy that does nothing cannot pass on what the previous
        // case left there.
        Clipboard()->setText("before");
        ClickCell(c.Click.x(), c.Click.y());
        if (!c.ShiftClick.isNull()) {
            ShiftClick(c.ShiftClick.x(), c.ShiftClick.y());
        }
        const int steps = History().Stack().count();
        TypeKeys(c.Keys);
        EXPECT_EQ(Clipboard()->text(), c.Text) << c.Name;
        // A cut also clears the steps, so it adds one undo step; a copy adds none.
        EXPECT_EQ(History().Stack().count(), steps + (c.Keys == QKeySequence("Ctrl+X") ? 1 : 0))
            << c.Name << ": a copy changes nothing";
    }
}

// Two editors side by side, each its own window: what one copies the other pastes, through the
// system clipboard; and a block written in a text editor pastes too.
TEST_F(BlockEditingTest, TheClipboardCarriesBlocksBetweenWindowsAndFromTextEditors) {
    // The song store is the process's one, which a new window empties: the second window opens
    // first, then pastes into the store at its own edit point and shows it in its own grid.
    MainWindow second;
    second.move(FWindow->pos() + QPoint(40, 40));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));

    SetSong({"0:1,2,3,4", "0:5,6,7,8"});
    ClickCell(2, 1);
    ShiftClick(3, 2);
    TypeKeys(QKeySequence("Ctrl+C"));
    ASSERT_EQ(Clipboard()->text(), "2,3\n6,7");

    second.activateWindow();
    // Qt matches a window's shortcuts while that window is active, so the activation has to be
    // complete before the paste key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    TForm1* other = second.Form();
    TStringGrid* grid = other->StringGrid1;
    // Centre works on the first window's grid, so the cell is found by hand here. Nothing scrolls,
    // so column 11 has to be in view as the window opens.
    const QModelIndex cell = grid->model()->index(2, 11); // Left, step 10
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_EQ(EditPoint, 10);
    QTest::keySequence(second.windowHandle(), QKeySequence("Ctrl+V"));
    // The block goes to steps 10 and 11 of tracks 2 and 3, the copied tracks being 0 and 1: the
    // target follows the clicked cell. All tracks are filled with rests to length 12.
    EXPECT_EQ(Differences(SongPatterns,
                          Sketch({"0:1,2,3,4,0*8", "0:5,6,7,8,0*8", "0:0*10,2,3", "0:0*10,6,7"})),
              "");
    // Notes count semitones from 1 for C, so the pasted 2, 3 and 7 read CIS, D and FIS.
    EXPECT_EQ(other->StringGrid1->Cells(11, 3), "CIS");
    EXPECT_EQ(other->StringGrid1->Cells(12, 3), "D");
    EXPECT_EQ(other->StringGrid1->Cells(12, 4), "FIS");
    EXPECT_EQ(EditPoint, 12);
    EXPECT_TRUE(second.isWindowModified());
    EXPECT_FALSE(FWindow->isWindowModified()) << "the first window's history is its own";

    // What a text editor saves: spaces, Windows line ends and a final newline.
    Clipboard()->setText("13, 25\r\n41,0\r\n");
    // No click comes before this paste: it continues at step 12, where the first one left the edit
    // point, and moves it on by its two columns to 14.
    QTest::keySequence(second.windowHandle(), QKeySequence("Ctrl+V"));
    EXPECT_EQ(SongPatterns[2][12], 13);
    EXPECT_EQ(SongPatterns[2][13], 25);
    EXPECT_EQ(SongPatterns[3][12], 41);
    EXPECT_EQ(SongPatterns[3][13], 0);
    EXPECT_EQ(other->StringGrid1->Cells(13, 4), "e''");
    EXPECT_EQ(EditPoint, 14);
}

// A block is checked as a whole before anything is written: "3,-1" is refused although its first
// value is good. Lines in the notices count from 1, and the first line sets the width that the
// others must match.
TEST_F(BlockEditingTest, TextThatIsNoBlockChangesNothingAndTheNoticeSaysWhy) {
    struct Case {
        const char* Name;
        const char* Text; // nullptr: an empty clipboard
        const char* Notice;
    } cases[] = {
        {"an empty clipboard", nullptr, "Nothing pasted: the clipboard holds no steps"},
        {"a stray word", "1,2\nhello,3", "Nothing pasted: \"hello\" in line 2 is not a step value"},
        {"a value outside 0..255", "256", "Nothing pasted: 256 in line 1 is outside 0..255"},
        {"a negative value", "3,-1", "Nothing pasted: -1 in line 1 is outside 0..255"},
        {"uneven lines", "1,2\n3", "Nothing pasted: line 2 has not as many steps as line 1"},
        {"five lines", "1\n1\n1\n1\n1", "Nothing pasted: the clipboard holds more than 4 lines"},
    };
    EditNotice* notice = FWindow->EditMessages();
    for (const Case& c : cases) {
        SetSong({"0:1,2,3"});
        ClickCell(2, 1);
        if (c.Text != nullptr) {
            Clipboard()->setText(c.Text);
        } else {
            Clipboard()->clear();
        }
        const SongView before = View();
        const int steps = History().Stack().count();
        TypeKeys(QKeySequence("Ctrl+V"));
        EXPECT_EQ(View(), before) << c.Name;
        EXPECT_EQ(History().Stack().count(), steps) << c.Name;
        EXPECT_TRUE(notice->isVisible()) << c.Name;
        // No two cases expect the same text, so a notice still showing from the case before cannot
        // pass for this one.
        EXPECT_EQ(notice->text(), c.Notice) << c.Name;
    }
    // A good paste afterwards works as ever, and the notice goes after a while.
    Clipboard()->setText("9");
    TypeKeys(QKeySequence("Ctrl+V"));
    EXPECT_EQ(SongPatterns[0][1], 9);
    // Waits up to three times the display time, as a busy machine may run the timer late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, EditNotice::ShownMs * 3));
}

TEST_F(BlockEditingTest, AHugeWordOnTheClipboardIsQuotedShortAndRefusedAtOnce) {
    SetSong({"0:1,2,3"});
    ClickCell(2, 1);
    // 50 << 20 is 52,428,800 characters, all in one word on the second line.
    Clipboard()->setText("1,2\n3," + QString(50 << 20, u'w'));
    const SongView before = View();
    QElapsedTimer clock;
    clock.start();
    TypeKeys(QKeySequence("Ctrl+V"));
    // Pending events are handled within the measured time, so that laying out and drawing the
    // notice count too.
    QApplication::processEvents();
    // It took 16 s when the notice quoted the whole word.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(View(), before);
    // The quoted word is cut to its first 40 characters and closed with an ellipsis (U+2026).
    EXPECT_EQ(FWindow->EditMessages()->text(), "Nothing pasted: \"" + QString(40, u'w') +
                                                   QChar(0x2026) +
                                                   "\" in line 2 is not a step value");
}

// Transposing is all or nothing over the notes 1 (C) to 41 (e''). In the octave case 5 would
// become 17, but 30 would become 42, so neither moves and the notice names step 0 of Rear. Going
// down, a note must not reach 0, which means a rest: 12 less an octave does so at step 1. Rests
// themselves are passed over, as at step 0 of the second case.
TEST_F(BlockEditingTest, ATranspositionThatLeavesTheKeyboardChangesNothing) {
    struct Case {
        const char* Name;
        Tracks Song;
        QPoint Click;
        QPoint ShiftClick;
        QKeySequence Keys;
        const char* Notice;
    } cases[] = {
        {"e'' a semitone up",
         {"0:5,41,7"},
         {1, 1},
         {},
         QKeySequence("Ctrl+Up"),
         "Not transposed: the note at step 1 of Front would leave C..e''"},
        {"C a semitone down",
         {"", "0:0,3 5:1"},
         {1, 2},
         {},
         QKeySequence("Ctrl+Down"),
         "Not transposed: the note at step 5 of Rear would leave C..e''"},
        {"an octave up in a selection",
         {"0:5", "0:30"},
         {1, 1},
         {1, 2},
         QKeySequence("Ctrl+Shift+Up"),
         "Not transposed: the note at step 0 of Rear would leave C..e''"},
        {"an octave down",
         {"", "", "0:20,12"},
         {1, 3},
         {},
         QKeySequence("Ctrl+Shift+Down"),
         "Not transposed: the note at step 1 of Left would leave C..e''"},
    };
    for (const Case& c : cases) {
        SetSong(c.Song);
        ClickCell(c.Click.x(), c.Click.y());
        if (!c.ShiftClick.isNull()) {
            ShiftClick(c.ShiftClick.x(), c.ShiftClick.y());
        }
        const SongView before = View();
        const int steps = History().Stack().count();
        TypeKeys(c.Keys);
        EXPECT_EQ(View(), before) << c.Name;
        EXPECT_EQ(History().Stack().count(), steps) << c.Name;
        EXPECT_EQ(FWindow->EditMessages()->text(), c.Notice) << c.Name;
        EXPECT_TRUE(FWindow->EditMessages()->isVisible()) << c.Name;
    }
}

TEST_F(BlockEditingTest, TheNumberBoxesKeepTheirKeys) {
    SetSong({"0:1,2,3,4", "0:5,6,7"});
    // A block is selected beforehand, so a key that slipped through to the grid, such as Ctrl+X or
    // Backspace, would have something to change.
    ClickCell(2, 1);
    ShiftClick(3, 2);
    struct Case {
        const char* Name;
        // Each list runs in order on "512": Home, Right, Ins and Del give "52", since Ins does
        // nothing and Del takes the 1 behind the cursor.
        std::vector<QKeySequence> Keys;
        const char* Text;
    } cases[] = {
        {"Backspace", {QKeySequence("End"), QKeySequence("Backspace")}, "51"},
        {"Home and Delete", {QKeySequence("Home"), QKeySequence("Del")}, "12"},
        {"arrows and Insert",
         {QKeySequence("Home"), QKeySequence("Right"), QKeySequence("Ins"), QKeySequence("Del")},
         "52"},
        {"Ctrl+A and Ctrl+X", {QKeySequence("Ctrl+A"), QKeySequence("Ctrl+X")}, ""},
        {"Ctrl+A, Ctrl+C, End, Ctrl+V",
         {QKeySequence("Ctrl+A"), QKeySequence("Ctrl+C"), QKeySequence("End"),
          QKeySequence("Ctrl+V")},
         "512512"},
        {"Shift+Backspace and Ctrl+Delete",
         {QKeySequence("End"), QKeySequence("Shift+Backspace"), QKeySequence("Home"),
          QKeySequence("Ctrl+Del")},
         ""},
        {"Ctrl+Up", {QKeySequence("Ctrl+Up"), QKeySequence("Ctrl+Shift+Down")}, "512"},
    };
    // One snapshot serves all the cases, as none of them may touch the song or the selection.
    const TSongPatterns song = SongPatterns;
    const QRect selection = Selection();
    for (const Case& c : cases) {
        FForm->Edit1->setText("512");
        FForm->Edit1->setFocus();
        // Without the focus the keys would edit the song, and the checks below would report the
        // wrong cause.
        ASSERT_TRUE(FForm->Edit1->hasFocus());
        for (const QKeySequence& keys : c.Keys) {
            // Sent to the window and not to the box, so the key passes the window's shortcuts on
            // its way, as a real one does.
            QTest::keySequence(FWindow->windowHandle(), keys);
        }
        EXPECT_EQ(FForm->Edit1->text(), c.Text) << c.Name;
        EXPECT_EQ(Differences(SongPatterns, song), "") << c.Name;
        EXPECT_EQ(Selection(), selection) << c.Name;
    }
    // The multiplier's box steps its value with the arrows, with Ctrl too.
    FForm->CSpinEdit1->SetValue(1);
    FForm->CSpinEdit1->setFocus();
    for (const char* keys : {"Up", "Ctrl+Up", "Ctrl+Down", "Ctrl+Shift+Up", "Del", "Ins"}) {
        QTest::keySequence(FWindow->windowHandle(), QKeySequence(keys));
    }
    // Three of the keys step up and one steps down; the exact value is left open, as just the
    // taking of the keys matters here.
    EXPECT_NE(FForm->CSpinEdit1->Value(), 1) << "the box took the arrows";
    EXPECT_EQ(Differences(SongPatterns, song), "");
    FForm->Edit1->setText("512");
}

// Two rows of letters cover 24 notes from Z, which lies on note 1 + 12 * octave. At octave 1, Z is
// 13, Q is 25 and U is 36; notes outside that span show no letter. At octave 2 the row from Q
// starts at 37 and stops at E, the highest note, 41.
TEST_F(BlockEditingTest, TheOnScreenKeysShowTheComputerKeysOfTheOctave) {
    struct Case {
        int Octave;
        std::vector<std::pair<int, const char*>> Letters; // note, letter
    } cases[] = {
        {0, {{1, "Z"}, {2, "S"}, {12, "M"}, {13, "Q"}, {24, "U"}, {25, ""}, {41, ""}}},
        {1, {{1, ""}, {12, ""}, {13, "Z"}, {25, "Q"}, {36, "U"}, {37, ""}}},
        {2, {{13, ""}, {25, "Z"}, {36, "M"}, {37, "Q"}, {41, "E"}}},
    };
    // Page Up runs from the lowest octave, which the form starts in.
    for (const Case& c : cases) {
        // The loop can only raise the octave, so the cases have to stand in ascending order.
        while (FForm->TrackerKeys->Octave() < c.Octave) {
            TypeKeys(QKeySequence("PgUp"));
        }
        ASSERT_EQ(FForm->TrackerKeys->Octave(), c.Octave);
        for (const auto& [note, letter] : c.Letters) {
            EXPECT_EQ(FForm->Key(note)->KeyText(), letter)
                << "octave " << c.Octave << ", note " << note;
        }
        // Every key with a letter enters the note it shows.
        for (int note = 1; note < NoteCount; ++note) {
            const QString letter = FForm->Key(note)->KeyText();
            if (letter.isEmpty()) {
                continue;
            }
            // Goes the way back from letter to key code to note, so that the label on a key and
            // the note typed with it cannot drift apart.
            EXPECT_EQ(TTrackerKeys::KeyNote(QKeySequence(letter)[0].key(), c.Octave), note)
                << letter.toStdString();
        }
    }
    // Goes from octave 2 to octave 1, which puts Z back on note 13. The two ink checks at the end
    // rely on this octave.
    TypeKeys(QKeySequence("PgDown"));
    EXPECT_EQ(FForm->Key(13)->KeyText(), "Z") << "Page Down moves the letters back";

    // The letter is drawn on the key: ink of the other colour below the black keys of a white
    // key, and none on a key without a letter.
    const auto ink = [](TKeyPanel* key) {
        const QImage image = key->grab().toImage();
        const qreal scale = image.devicePixelRatio();
        int count = 0;
        // Dark pixels are counted in a band near the key's lower end, leaving out three pixels on
        // either side. Positions are scaled as the grabbed image may have more pixels than the
        // widget has units.
        for (int y = 132; y < 150; ++y) {
            for (int x = 3; x < key->width() - 3; ++x) {
                if (image.pixelColor((QPointF(x, y) * scale).toPoint()).lightness() < 128) {
                    ++count;
                }
            }
        }
        return count;
    };
    // Any ink will do, since the number of dark pixels depends on the font.
    EXPECT_GT(ink(FForm->Key(13)), 0) << "\"c\" shows Z";
    EXPECT_EQ(ink(FForm->Key(1)), 0) << "\"C\" has no letter at this octave";
}

} // namespace
