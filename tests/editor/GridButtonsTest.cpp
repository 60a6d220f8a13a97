#include "EditorTestSupport.h"

#include <QMouseEvent>

// Only the left button selects a cell: the others leave the current cell, the edit point and the
// track where they were, so that the next note goes where the grid shows it.
TEST_F(EditorTest, OtherMouseButtonsSelectNoCell) {
    struct Case {
        const char* Name;
        Qt::MouseButton Button;
        bool DoubleClick;
    };
    const Case cases[] = {
        {"right click", Qt::RightButton, false},
        {"middle click", Qt::MiddleButton, false},
        {"right double click", Qt::RightButton, true},
        {"back button", Qt::BackButton, false},
    };
    TStringGrid* grid = FForm->StringGrid1;
    for (const Case& c : cases) {
        ClickCell(4, 2);
        const QModelIndex other = grid->model()->index(2, 9); // column 9, Left
        const QPoint at = grid->visualRect(other).center();
        QTest::mouseClick(grid->viewport(), c.Button, {}, at);
        if (c.DoubleClick) {
            QTest::mouseDClick(grid->viewport(), c.Button, {}, at);
        }
        // A drag with the button held goes nowhere either.
        QTest::mousePress(grid->viewport(), c.Button, {}, at);
        QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(3, 12)).center());
        QTest::mouseRelease(grid->viewport(), c.Button, {}, at);
        EXPECT_EQ(grid->Col(), 4) << c.Name;
        EXPECT_EQ(grid->Row(), 2) << c.Name;
        EXPECT_EQ(EditPoint, 3) << c.Name;
        EXPECT_EQ(FForm->Label25->text(), "3") << c.Name;
        EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 1) << c.Name;
    }
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    EXPECT_EQ(Cell(4, 2), "0") << "the next entry goes to the highlighted cell";
}

// The highlighted cell is always the one whose step the handler took: for a cell the grid shows
// only in part (the last column at the right edge), and for the second click of a double click.
TEST_F(EditorTest, LeftClicksSelectTheCellUnderThePointer) {
    TStringGrid* grid = FForm->StringGrid1;
    const QRect viewport = grid->viewport()->rect();
    // The last column that starts inside the view, cut off by its right edge.
    int cut = 0;
    while (grid->columnViewportPosition(cut + 1) < viewport.right()) {
        ++cut;
    }
    ASSERT_GT(grid->columnViewportPosition(cut) + grid->columnWidth(cut), viewport.right());
    const QPoint inCut(grid->columnViewportPosition(cut) + 8,
                       grid->visualRect(grid->model()->index(1, cut)).center().y());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, inCut);
    EXPECT_EQ(grid->Col(), cut) << "the current cell";
    EXPECT_EQ(EditPoint, cut - 1) << "the edit point";
    EXPECT_EQ(grid->EditCell(), QPoint(cut, 2)) << "the edit point's frame";

    // Note entry moves the edit point on; clicking the cell again soon after, which the window
    // system reports as the second press of a double click, brings it back.
    ClickCell(3, 1);
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    ASSERT_EQ(EditPoint, 3);
    const QPointF at = grid->visualRect(grid->model()->index(0, 3)).center();
    QMouseEvent second(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &second);
    EXPECT_EQ(EditPoint, 2) << "the second click's step";
    EXPECT_EQ(FForm->Label25->text(), "2");
}
