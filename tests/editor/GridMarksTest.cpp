// Where the music is: the edit point's frame and the play mark in the grid, and PlayPos shown
// before each note of the track preview sounds.

#include "EditorTestSupport.h"

#include "SoundOutput.h"
#include "SoundOutputProbe.h"

#include <chrono>

namespace {

// The steady clock, because these times are compared with the SubmittedNs of the play records; the
// comparison holds only while both come from the same clock.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Records what a widget showed each time it was painted.
class PaintLog : public QObject {
  public:
    // The log watches the widget as an event filter, which Qt removes when the log is destroyed.
    // The function is called again at each paint, so whatever it captures must outlive the log.
    PaintLog(QWidget* widget, std::function<QString()> shown) : FShown(std::move(shown)) {
        widget->installEventFilter(this);
    }
    // A filter runs before the widget handles the event, so the text is read and timed just as the
    // paint begins. Returning false lets the widget go on and paint.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            Paints.emplace_back(NowNs(), FShown());
        }
        return false;
    }
    // What the latest paint before the time at showed.
    QString Before(std::int64_t at) const {
        // Paints are stored in the order they happen, so the last match is the latest: with paints
        // at 10, 20 and 30, Before(25) gives the one at 20. With no earlier paint the placeholder
        // stays, which equals no expected text and fails the check.
        QString last = "(never painted)";
        for (const auto& [time, shown] : Paints) {
            if (time < at) {
                last = shown;
            }
        }
        return last;
    }
    std::vector<std::pair<std::int64_t, QString>> Paints;

  private:
    std::function<QString()> FShown;
};

} // namespace

TEST_F(EditorTest, EditPointMarkFollowsEntryTrackChoiceAndClicks) {
    TStringGrid* grid = FForm->StringGrid1;
    EXPECT_EQ(grid->EditCell(), QPoint(1, 1)) << "step 0 of Front at the start";
    // Each rest moves the edit point one step, and step n stands in column n + 1, so 20 rests put
    // the frame in column 21.
    for (int i = 0; i < 20; ++i) {
        QTest::mouseClick(FForm->Button1, Qt::LeftButton); // a rest, entered at once
    }
    EXPECT_EQ(EditPoint, 20);
    EXPECT_EQ(grid->EditCell(), QPoint(21, 1));
    // The model has no row for the header, so the grid's row 1 is model row 0; columns are
    // numbered alike in both.
    const QRect cell = grid->visualRect(grid->model()->index(0, 21));
    EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << "scrolled into view";
    EXPECT_EQ(grid->Col(), 21) << "the current cell follows the edit point";
    EXPECT_EQ(grid->Row(), 1);

    QTest::mouseClick(FForm->RadioGroup1->Item(3), Qt::LeftButton);
    EXPECT_EQ(grid->EditCell(), QPoint(21, 4)) << "the selected track's row";
    ClickCell(7, 2);
    EXPECT_EQ(grid->EditCell(), QPoint(7, 2));

    // Step 249 has no column, and 255 names no step: no mark.
    EditPoint = 0;
    // One rest of 249 steps from step 0 leaves the edit point at 249, which would need column 250,
    // one past the last.
    SetMultiplier(249);
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    ASSERT_EQ(EditPoint, 249);
    EXPECT_EQ(grid->EditCell(), QPoint(-1, -1));
    EXPECT_EQ(grid->Col(), 249) << "the current cell waits on the last column";
}

TEST_F(EditorTest, MarksArePaintedApartFromEachOther) {
    TStringGrid* grid = FForm->StringGrid1;
    // The edit point at step 2 of Rear, shown once the track is chosen; clicking the cell would
    // also select it.
    EditPoint = 2;
    QTest::mouseClick(FForm->RadioGroup1->Item(1), Qt::LeftButton);
    ASSERT_EQ(grid->EditCell(), QPoint(3, 2));
    grid->SetPlayColumn(5);
    const QImage image = grid->viewport()->grab().toImage();
    const auto rectOf = [grid](int col, int row) {
        return grid->visualRect(grid->model()->index(row - 1, col));
    };
    // Corners of the cells, away from their text.
    const QPoint played = rectOf(5, 3).bottomRight() - QPoint(4, 4);
    const QPoint plain = rectOf(6, 3).bottomRight() - QPoint(4, 4);
    // One pixel in from the left edge at half height lies on the frame; six pixels in from the
    // bottom right corner lies within it.
    const QPoint framed = rectOf(3, 2).topLeft() + QPoint(1, rectOf(3, 2).height() / 2);
    const QPoint inside = rectOf(3, 2).bottomRight() - QPoint(6, 6);
    EXPECT_EQ(image.pixelColor(played), TStringGrid::PlayMarkColour());
    EXPECT_EQ(image.pixelColor(framed), grid->EditMarkColour());
    EXPECT_NE(image.pixelColor(plain), TStringGrid::PlayMarkColour());
    EXPECT_NE(image.pixelColor(inside), grid->EditMarkColour());
    EXPECT_EQ(image.pixelColor(inside), image.pixelColor(plain)) << "the frame is only a frame";

    grid->SetPlayColumn(-1);
    const QImage after = grid->viewport()->grab().toImage();
    EXPECT_EQ(after.pixelColor(played), after.pixelColor(plain)) << "the mark is gone";
}

TEST_F(EditorTest, PlayMarkIsTheColumnOrOneTracksCell) {
    TStringGrid* grid = FForm->StringGrid1;
    struct Case {
        const char* Name;
        int Row; // the cell's row, -1 for the column
        std::vector<int> Marked;
    };
    const Case cases[] = {
        {"the column", -1, {1, 2, 3, 4}},
        {"Left's cell", 3, {3}},
        {"Front's cell", 1, {1}},
        {"a row outside the tracks", 5, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Each case replaces the mark of the one before without clearing it, so a leftover fails
        // too: once Front's cell is marked, row 3 must be plain again. Column 6 keeps clear of the
        // edit point's frame in column 1.
        grid->SetPlayCell(6, c.Row);
        EXPECT_EQ(grid->PlayColumn(), 6) << c.Name;
        const QImage image = grid->viewport()->grab().toImage();
        for (int row = 1; row <= 4; ++row) {
            const QPoint corner =
                grid->visualRect(grid->model()->index(row - 1, 6)).bottomRight() - QPoint(4, 4);
            const bool marked = std::count(c.Marked.begin(), c.Marked.end(), row) == 1;
            EXPECT_EQ(image.pixelColor(corner) == TStringGrid::PlayMarkColour(), marked)
                << c.Name << ", row " << row;
        }
    }
    grid->SetPlayColumn(-1);
    EXPECT_EQ(grid->PlayRow(), -1);
}

TEST_F(EditorTest, PreviewShowsEachStepBeforeItsNoteSounds) {
    // Left's track, so that its row is neither the first nor the grid's current one.
    std::fill(SongPatterns[2].begin(), SongPatterns[2].end(), 255);
    // Steps 1 and 4, holding 0 and 42, are expected to sound nothing, and the 255 after step 5
    // ends the track.
    const std::vector<std::uint8_t> steps = {10, 0, 13, 15, 42, 17};
    std::copy(steps.begin(), steps.end(), SongPatterns[2].begin());
    QTest::mouseClick(FForm->RadioGroup1->Item(2), Qt::LeftButton);
    // Both logs have to be in place before Button6 is clicked, because the whole preview runs
    // inside that click.
    PaintLog label(FForm->Label29, [this] { return FForm->Label29->text(); });
    PaintLog grid(FForm->StringGrid1->viewport(), [this] {
        return QStringLiteral("%1,%2")
            .arg(FForm->StringGrid1->PlayColumn())
            .arg(FForm->StringGrid1->PlayRow());
    });
    // RecentPlays can hold earlier notes too; a serial above this one marks a note of the preview.
    const std::uint64_t before = platform::LastPlaySerial();
    QTest::mouseClick(FForm->Button6, Qt::LeftButton);

    std::vector<platform::PlayRecord> notes;
    for (const platform::PlayRecord& record : platform::RecentPlays()) {
        if (record.Serial > before) {
            notes.push_back(record);
        }
    }
    const std::vector<int> sounding = {0, 2, 3, 5};
    ASSERT_EQ(notes.size(), sounding.size());
    for (std::size_t n = 0; n < notes.size(); ++n) {
        // For step 2 the label must have shown "2" and the grid "3,3": column 3, Left's row.
        const int step = sounding[n];
        EXPECT_EQ(label.Before(notes[n].SubmittedNs), QString::number(step))
            << "PlayPos on screen as step " << step << " sounds";
        EXPECT_EQ(grid.Before(notes[n].SubmittedNs), QStringLiteral("%1,3").arg(step + 1))
            << "Left's cell alone marked as step " << step << " sounds";
    }
    EXPECT_EQ(FForm->Label29->text(), "5");
    EXPECT_EQ(FForm->StringGrid1->PlayColumn(), -1) << "the mark goes when the preview ends";
}
