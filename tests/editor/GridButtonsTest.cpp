#include "EditorTestSupport.h"

// Only the left button selects a cell: the others leave the current cell, the edit point and the
// track where they were, so that the next note goes where the grid shows it.
TEST_F(EditorTest, OtherMouseButtonsSelectNoCell) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool doubleClick;
    };
    const Case cases[] = {
        {"right click", Qt::RightButton, false},
        {"middle click", Qt::MiddleButton, false},
        {"right double click", Qt::RightButton, true},
        {"back button", Qt::BackButton, false},
    };
    TStringGrid* grid = Form->StringGrid1;
    for (const Case& c : cases) {
        ClickCell(4, 2);
        const QModelIndex other = grid->model()->index(2, 9); // column 9, Left
        const QPoint at = grid->visualRect(other).center();
        QTest::mouseClick(grid->viewport(), c.button, {}, at);
        if (c.doubleClick)
            QTest::mouseDClick(grid->viewport(), c.button, {}, at);
        // A drag with the button held goes nowhere either.
        QTest::mousePress(grid->viewport(), c.button, {}, at);
        QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(3, 12)).center());
        QTest::mouseRelease(grid->viewport(), c.button, {}, at);
        EXPECT_EQ(grid->Col(), 4) << c.name;
        EXPECT_EQ(grid->Row(), 2) << c.name;
        EXPECT_EQ(EditPoint, 3) << c.name;
        EXPECT_EQ(Form->Label25->text(), "3") << c.name;
        EXPECT_EQ(Form->RadioGroup1->ItemIndex(), 1) << c.name;
    }
    QTest::mouseClick(Form->Button1, Qt::LeftButton);
    EXPECT_EQ(Cell(4, 2), "0") << "the next entry goes to the highlighted cell";
}
