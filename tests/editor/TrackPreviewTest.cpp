/*
 * Runs the preview of the selected track by clicking Button6 in the real window and checks where
 * it ends, how long it takes and what it sounds. The click returns only when the preview is over,
 * so a test that wants something to happen during it must first queue an event, which the preview
 * handles between its steps. Results are read afterwards from Label29, which keeps the last step
 * played, and from the shared SongPatterns, EditPoint, StopRequested and ToneGen1.
 */
#include "EditorTestSupport.h"

#include "SoundOutput.h"
#include "SoundOutputProbe.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <vector>

namespace {

// Steps from 0 on; everything after them an end mark.
void SetTrack(int t, const std::vector<std::uint8_t>& steps) {
    // The fill must come first, or the copied steps would be lost. The copy checks no bounds, so
    // steps must not be longer than the pattern.
    SongPatterns[t].fill(255);
    std::copy(steps.begin(), steps.end(), SongPatterns[t].begin());
}

std::vector<std::uint8_t> Repeat(std::uint8_t value, int count) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count), value);
}

// A left click that waits in the queue until someone handles the pending events.
void PostClick(QWidget* widget, QPoint at = {5, 5}) {
    const QPointF global = widget->mapToGlobal(QPointF(at));
    // Qt owns a posted event and deletes it after delivery, so both events must be made with new
    // and not kept.
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), global,
                                                Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at),
                                                        global, Qt::LeftButton, Qt::NoButton, {}));
}

} // namespace

class TrackPreviewTest : public EditorTest {
  protected:
    // FElapsed covers the whole preview in milliseconds, including whatever the queued events do
    // in it.
    void Play() {
        FClock.start();
        QTest::mouseClick(FForm->Button6, Qt::LeftButton);
        FElapsed = FClock.elapsed();
    }
    QString PlayPos() const { return FForm->Label29->text(); }

    QElapsedTimer FClock;
    qint64 FElapsed = 0;
};

TEST_F(TrackPreviewTest, PreviewEndsAtTheEndMarkOrAfterStep249) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Steps;
        const char* PlayPos;
    };
    std::vector<std::uint8_t> full = Repeat(0, 255);
    std::fill(full.begin() + 250, full.end(), 10); // never played: no column, no preview
    // The end mark at step 0 must stay the first case: it expects the 440 that the generator holds
    // before any step is played, and the other cases leave 20 there. The caption "7" is set
    // beforehand for the same purpose, to show that no step was played.
    const Case cases[] = {
        {"end mark at step 0", {255, 0, 0}, "7"},
        {"three rests", {0, 0, 0, 255, 0}, "2"},
        {"no end mark in 250 steps", full, "249"},
        {"values without a note play as rests", {42, 100, 254, 255}, "2"},
    };
    for (const Case& c : cases) {
        SetTrack(0, c.Steps);
        FForm->Label29->SetCaption("7");
        Play();
        EXPECT_EQ(PlayPos(), c.PlayPos) << c.Name;
        EXPECT_LT(FElapsed, 250) << c.Name << ": rests take no time";
        EXPECT_EQ(FForm->ToneGen1->Frequency(), c.Steps[0] == 255 ? 440 : 20) << c.Name;
    }
}

// Two notes of 100 ms and a rest that takes no time make 200 ms; the bound of 190 leaves 10 for
// timer tolerance.
TEST_F(TrackPreviewTest, NotesSoundFor100MillisecondsWhateverTheMultiplier) {
    SetTrack(0, {10, 0, 13, 255});
    SetMultiplier(5);
    FForm->Edit1->setText("9999");
    Play();
    EXPECT_GE(FElapsed, 190);
    EXPECT_LT(FElapsed, 5000);
    EXPECT_EQ(PlayPos(), "2");
    EXPECT_EQ(FForm->ToneGen1->Frequency(), 523);
    EXPECT_EQ(FForm->ToneGen1->Duration(), 100);
}

// The queued click is handled while step 0 sounds. Unstopped, 250 notes of 100 ms would take 25
// seconds, far over the limit.
TEST_F(TrackPreviewTest, StopEndsThePreviewAtTheNextStep) {
    SetTrack(0, Repeat(10, 250));
    PostClick(FForm->Button7);
    Play();
    EXPECT_EQ(PlayPos(), "0");
    EXPECT_GE(FElapsed, 90) << "the step being played finishes";
    EXPECT_LT(FElapsed, 5000);
    EXPECT_EQ(StopRequested, 1);
}

// StopRequested is still 1 when the preview starts, so the start must clear it, or the second note
// would be missing.
TEST_F(TrackPreviewTest, StopBeforeThePreviewDoesNotShortenIt) {
    QTest::mouseClick(FForm->Button7, Qt::LeftButton);
    ASSERT_EQ(StopRequested, 1);
    SetTrack(0, {10, 10, 255});
    Play();
    EXPECT_EQ(PlayPos(), "1");
    EXPECT_GE(FElapsed, 190);
    EXPECT_EQ(StopRequested, 0);
}

// The queued click selects Rear during step 0. Its ten rests are steps 0 to 9, whereas Front would
// have run on to 249.
TEST_F(TrackPreviewTest, TrackIsReadAfreshAtEveryStep) {
    SetTrack(0, Repeat(0, 250));
    SetTrack(1, Repeat(0, 10));
    PostClick(FForm->RadioGroup1->Item(1));
    Play();
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(PlayPos(), "9") << "Rear's end mark at step 10 ended the preview";
}

TEST_F(TrackPreviewTest, KeyClickDuringThePreviewEntersItsNote) {
    SetTrack(0, Repeat(0, 5));
    EditPoint = 3;
    PostClick(FForm->Panel8, {12, 180}); // "A"
    Play();
    EXPECT_EQ(SongPatterns[0][3], 10);
    // Step 3 stands in column 4, as column 0 holds no step.
    EXPECT_EQ(Cell(4, 1), "A");
    EXPECT_EQ(SongPatterns[1][3], 0);
    EXPECT_EQ(EditPoint, 4);
    EXPECT_EQ(FForm->Panel8->Color(), QColor(Qt::white));
    EXPECT_EQ(PlayPos(), "4");
    EXPECT_GE(FElapsed, 190) << "the entered note and then its step in the preview";
}

TEST_F(TrackPreviewTest, ClearSongDuringThePreviewEndsIt) {
    SetTrack(0, Repeat(0, 250));
    PostClick(FForm->Button4);
    Play();
    EXPECT_EQ(PlayPos(), "0");
    EXPECT_EQ(SongPatterns[0][1], 255);
}

// The queued click starts a second preview inside step 0 of the first. It runs through to "4"
// before the outer one resumes, so a "1" recorded after the first "4" can come only from the outer
// preview.
TEST_F(TrackPreviewTest, NestedPreviewRunsAndTheOuterOneGoesOn) {
    SetTrack(0, Repeat(0, 5));
    QStringList seen;
    QTimer recorder;
    QObject::connect(&recorder, &QTimer::timeout, [&] { seen << PlayPos(); });
    recorder.start(0);
    PostClick(FForm->Button6);
    Play();
    recorder.stop();
    EXPECT_EQ(PlayPos(), "4");
    const qsizetype nestedEnd = seen.indexOf("4");
    ASSERT_GE(nestedEnd, 0) << seen.join(' ').toStdString();
    EXPECT_GE(seen.indexOf("1", nestedEnd), 0)
        << "the outer preview went on from step 1: " << seen.join(' ').toStdString();
}

// The order of the clicks matters: a preview clears StopRequested as it starts, so the stop must
// arrive after the nested one has begun.
TEST_F(TrackPreviewTest, StopDuringANestedPreviewEndsBoth) {
    SetTrack(0, Repeat(0, 250));
    PostClick(FForm->Button6);
    PostClick(FForm->Button7);
    Play();
    // The nested preview stops within its first steps, and the outer one does not go on.
    EXPECT_LT(PlayPos().toInt(), 5) << PlayPos().toStdString();
    EXPECT_EQ(StopRequested, 1);
}

TEST_F(TrackPreviewTest, ClosingTheWindowEndsThePreview) {
    SetTrack(0, Repeat(10, 250));
    // Queued, so that the window closes inside the preview and not before the click that starts
    // it.
    QMetaObject::invokeMethod(
        FWindow.get(), [this] { FWindow->close(); }, Qt::QueuedConnection);
    Play();
    EXPECT_FALSE(FWindow->isVisible());
    EXPECT_EQ(PlayPos(), "0");
    EXPECT_LT(FElapsed, 5000);
}

TEST_F(TrackPreviewTest, FromHereStartsAtTheEditPoint) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Steps;
        int EditPoint;
        const char* PlayPos;
        std::ptrdiff_t Notes;
    };
    const Case cases[] = {
        {"from step 2", {10, 0, 13, 15, 255}, 2, "3", 2},
        {"from a rest", {10, 13, 0, 0, 15, 255}, 2, "4", 1},
        {"at the end mark", {10, 13, 255}, 2, "7", 0},
        {"from step 249 without an end mark", Repeat(10, 255), 249, "249", 1},
        {"from the edit point that names no step", Repeat(10, 255), 255, "7", 0},
    };
    for (const Case& c : cases) {
        SetTrack(0, c.Steps);
        EditPoint = static_cast<std::uint8_t>(c.EditPoint);
        FForm->Label29->SetCaption("7");
        // Only plays with a later serial belong to this case; the record may still hold those of
        // earlier cases.
        const std::uint64_t before = platform::LastPlaySerial();
        TypeKeys(QKeySequence(Qt::SHIFT | Qt::Key_F6));
        EXPECT_EQ(PlayPos(), c.PlayPos) << c.Name;
        const auto plays = platform::RecentPlays();
        EXPECT_EQ(std::count_if(plays.begin(), plays.end(),
                                [&](const platform::PlayRecord& r) { return r.Serial > before; }),
                  c.Notes)
            << c.Name << ": notes played";
        EXPECT_EQ(FForm->StringGrid1->PlayColumn(), -1) << c.Name;
    }
}

TEST_F(TrackPreviewTest, SpaceEndsThePreviewAtTheNextStep) {
    SetTrack(0, Repeat(10, 250));
    FForm->StringGrid1->setFocus();
    QCoreApplication::postEvent(
        FForm->StringGrid1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    FForm->Button6->click();
    EXPECT_EQ(PlayPos(), "0");
    EXPECT_EQ(StopRequested, 1);
    EXPECT_FALSE(FForm->SongPlayer1->IsPlaying()) << "Space stopped; it started nothing";
}
