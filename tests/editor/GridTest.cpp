/*
 * Checks that clicks, drags, cursor keys and note entry move the grid's current cell, the edit
 * point and the selected track together. Column c stands for step c - 1 and row r for track r - 1,
 * so the cell at column 11, row 4 means step 10 of track 3. The tests drive the real widgets, then
 * read EditPoint, SongPatterns, the label and the radio group, which have to agree with the cell.
 * Column 0 and the header row stand for no step, and a click there must change nothing.
 */
#include "EditorTestSupport.h"

#include <QHeaderView>

TEST_F(EditorTest, SelectingACellSetsEditPointAndTrack) {
    struct Case {
        int Col;
        int Row;
        std::uint8_t EditPoint;
        const char* Label;
        int Track;
    };
    const Case cases[] = {
        {1, 2, 0, "0", 1},
        {249, 3, 248, "248", 2},
        {11, 4, 10, "10", 3},
        {100, 1, 99, "99", 0},
    };
    for (const Case& c : cases) {
        ClickCell(c.Col, c.Row);
        const std::string name =
            "column " + std::to_string(c.Col) + " row " + std::to_string(c.Row);
        EXPECT_EQ(EditPoint, c.EditPoint) << name;
        EXPECT_EQ(FForm->Label25->text(), c.Label) << name;
        EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), c.Track) << name;
        EXPECT_EQ(FForm->StringGrid1->Col(), c.Col) << name;
        EXPECT_EQ(FForm->StringGrid1->Row(), c.Row) << name;
    }
}

TEST_F(EditorTest, ClickOnTheCurrentCellMovesTheEditPointBack) {
    ClickCell(5, 1);
    // Column 5 is step 4. The rest is written there and moves the edit point to 5, so the second
    // click has to bring it back.
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    ASSERT_EQ(EditPoint, 5);
    ClickCell(5, 1);
    EXPECT_EQ(EditPoint, 4);
    EXPECT_EQ(FForm->Label25->text(), "4");

    // The initial current cell, column 1, is the current one from the start.
    EditPoint = 9;
    // The 0 must come from the column clicked, whatever was written straight into EditPoint.
    ClickCell(1, 1);
    EXPECT_EQ(EditPoint, 0);
}

// Column 0 belongs to no step: a click there leaves the edit point, the track and the current
// cell where they were, so that a typed note still goes where the frame shows.
TEST_F(EditorTest, ColumnZeroIsNoCellToStandOn) {
    ClickCell(5, 2);
    for (int row : {1, 2, 3, 4}) {
        ClickCell(0, row);
        EXPECT_EQ(EditPoint, 4) << "row " << row;
        EXPECT_EQ(FForm->Label25->text(), "4") << "row " << row;
        EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 1) << "row " << row;
        EXPECT_EQ(FForm->StringGrid1->Col(), 5) << "row " << row;
        EXPECT_EQ(FForm->StringGrid1->Row(), 2) << "row " << row;
    }
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    EXPECT_EQ(SongPatterns[1][4], 0) << "a rest entered at the framed cell";
}

TEST_F(EditorTest, CursorKeysSelectCellsToo) {
    TStringGrid* grid = FForm->StringGrid1;
    grid->setFocus();
    // The current cell starts in column 1, which is step 0, so one press of Right gives step 1.
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(EditPoint, 1);
    EXPECT_EQ(FForm->Label25->text(), "1");
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(EditPoint, 2);
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 3);
    // From column 3 two presses reach column 1; the third must do nothing, since column 0 is no
    // step.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(grid, Qt::Key_Left);
    }
    EXPECT_EQ(EditPoint, 0) << "Left stops at step 0, before the column of no step";
    EXPECT_EQ(FForm->Label25->text(), "0");
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 4);
}

TEST_F(EditorTest, ClickOnTheHeaderRowChangesNothing) {
    ClickCell(3, 2);
    TStringGrid* grid = FForm->StringGrid1;
    QHeaderView* header = grid->horizontalHeader();
    for (int col : {1, 7, 0}) {
        // The header has a viewport of its own, so the point is in its coordinates, 20 pixels into
        // the section.
        const QPoint at(header->sectionViewportPosition(col) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(EditPoint, 2) << col;
        EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 1) << col;
        EXPECT_EQ(grid->Col(), 3) << col;
        EXPECT_EQ(grid->Row(), 2) << col;
    }
}

TEST_F(EditorTest, ChoosingATrackInTheRadioGroupLeavesTheEditPoint) {
    ClickCell(8, 1);
    QTest::mouseClick(FForm->RadioGroup1->Item(2), Qt::LeftButton);
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(EditPoint, 7);
    // The same cell as before, with the edit point already at 7: the click must still switch the
    // track back.
    ClickCell(8, 1);
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 0) << "row 1 selects Front, whatever was before";
}

TEST_F(EditorTest, ClearSongEmptiesTheTracksAndKeepsTheEditPoint) {
    SetMultiplier(3);
    ClickCell(2, 2);
    // A note three steps long entered at step 1 leaves the edit point at 4.
    ClickKey(FForm->Panel8);
    // Written straight into the arrays, past the steps that Clear Song resets, to show that it
    // stops after step 249.
    SongPatterns[0][250] = 1;
    SongPatterns[3][252] = 9;
    ASSERT_EQ(EditPoint, 4);
    QTest::mouseClick(FForm->Button4, Qt::LeftButton);
    for (int c = 1; c < 250; ++c) {
        EXPECT_EQ(Cell(c, 0), QString::number(c - 1));
        for (int r = 1; r <= 4; ++r) {
            ASSERT_EQ(Cell(c, r), "255") << "column " << c << " row " << r;
        }
    }
    for (int t = 0; t < 4; ++t) {
        // The grid's columns end at step 248, so step 249 can be checked only in the array.
        for (int i = 0; i < 250; ++i) {
            ASSERT_EQ(SongPatterns[t][i], 255) << "track " << t << " step " << i;
        }
    }
    EXPECT_EQ(SongPatterns[0][250], 1) << "steps 250..254 are left alone";
    EXPECT_EQ(SongPatterns[3][252], 9);
    EXPECT_EQ(EditPoint, 4);
    EXPECT_EQ(FForm->Label25->text(), "4");
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(FForm->StringGrid1->Col(), 5) << "the current cell stands at the edit point";

    SetMultiplier(1);
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    EXPECT_EQ(SongPatterns[1][4], 0) << "the next note goes to the step the edit point names";
    EXPECT_EQ(Cell(5, 2), "0");
}

TEST_F(EditorTest, DraggingOverCellsSelectsEachOfThem) {
    TStringGrid* grid = FForm->StringGrid1;
    // ACol and ARow count as the grid does; the model leaves out the header row, hence ARow - 1.
    const auto centre = [grid](int ACol, int ARow) {
        return grid->visualRect(grid->model()->index(ARow - 1, ACol)).center();
    };
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centre(3, 1));
    QTest::mouseMove(grid->viewport(), centre(4, 2));
    // Checked before the button is released: the move alone must select the cell, column 4 giving
    // step 3 and row 2 giving track 1.
    EXPECT_EQ(EditPoint, 3);
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 1);
    QTest::mouseMove(grid->viewport(), centre(5, 3));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre(5, 3));
    EXPECT_EQ(EditPoint, 4);
    EXPECT_EQ(FForm->Label25->text(), "4");
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(grid->Col(), 5);
    EXPECT_EQ(grid->Row(), 3);
}

// The grid opens at its left edge, the column before step 0 in view, and entering notes far
// enough to stay in view does not scroll it.
TEST_F(EditorTest, TheGridOpensAtItsLeftEdgeAndStaysThereWhileTheEditPointIsInView) {
    TStringGrid* grid = FForm->StringGrid1;
    EXPECT_EQ(grid->columnViewportPosition(0), 0) << "at start";
    // Nine rests put the edit point in column 10, which is expected to fit in the view without
    // scrolling.
    for (int i = 0; i < 9; ++i) {
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    }
    ASSERT_EQ(EditPoint, 9);
    EXPECT_EQ(grid->columnViewportPosition(0), 0) << "after nine rests";
}
