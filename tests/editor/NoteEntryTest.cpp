/*
 * Drives note entry through the real window: a click on a piano key or on the pause button sounds
 * one tone, writes its value into SongPatterns at EditPoint and the steps after it, and moves
 * EditPoint on by the multiplier. In the store 0 is a rest, 255 an end mark and other values are
 * notes; the grid shows step s of track t at Cell(s + 1, t + 1). The tests choose the place first,
 * by clicking a cell or setting EditPoint, then the multiplier, then click, and compare store,
 * grid, label and tone generator. Several tests run their cases on one song and generator, so what
 * one case leaves behind is the start of the next.
 */
#include "EditorTestSupport.h"

#include <QLineEdit>
#include <climits>

namespace {

// A synchronous note of n * 100 ms takes at least nearly that, and nothing near a stall.
void ExpectLasted(const QElapsedTimer& clock, int milliseconds, const char* what) {
    // Allows 10 ms less than the nominal length for timer differences and 5 seconds more for a
    // busy machine: a 100 ms tone passes from 90 ms up to just under 5100 ms.
    EXPECT_GE(clock.elapsed(), milliseconds - 10) << what;
    EXPECT_LT(clock.elapsed(), milliseconds + 5000) << what;
}

} // namespace

// The song starts with end marks only. The note makes Front one step long, and the other tracks
// get a rest at step 0 so that all four stay equally long, with their end marks at step 1.
TEST_F(EditorTest, NoteOnEmptySongFillsTheOtherTracksWithRests) {
    QElapsedTimer clock;
    clock.start();
    ClickKey(FForm->Panel8); // "A"
    ExpectLasted(clock, 100, "A for 100 ms");
    EXPECT_EQ(FForm->ToneGen1->Frequency(), 440);
    EXPECT_EQ(FForm->ToneGen1->Duration(), 100);
    EXPECT_EQ(SongPatterns[0][0], 10);
    EXPECT_EQ(Cell(1, 1), "A");
    for (int t = 1; t < 4; ++t) {
        EXPECT_EQ(SongPatterns[t][0], 0) << "track " << t;
        EXPECT_EQ(Cell(1, t + 1), "0") << "track " << t;
        EXPECT_EQ(SongPatterns[t][1], 255) << "track " << t;
    }
    EXPECT_EQ(EditPoint, 1);
    EXPECT_EQ(FForm->Label25->text(), "1");
    // Edit point 1 is grid column 2, because a step's column is the step plus 1.
    EXPECT_EQ(FForm->StringGrid1->Col(), 2) << "the current cell follows the edit point";
}

TEST_F(EditorTest, MultiplierThreeSoundsOnceAndFillsThreeSteps) {
    // One click sets both parts of the place: column 6 is step 5, and row 2 is track 1, which the
    // radio group then shows as selected.
    ClickCell(6, 2);
    ASSERT_EQ(EditPoint, 5);
    ASSERT_EQ(FForm->RadioGroup1->ItemIndex(), 1);
    SetMultiplier(3);
    QElapsedTimer clock;
    clock.start();
    ClickKey(FForm->Panel4); // "CIS"
    ExpectLasted(clock, 300, "CIS for 300 ms");
    EXPECT_EQ(FForm->ToneGen1->Frequency(), 277);
    EXPECT_EQ(FForm->ToneGen1->Duration(), 300) << "one tone for the whole length";
    // The tracks end at their first end mark, so they are rests up to the note.
    for (int i = 0; i < 10; ++i) {
        const bool written = i >= 5 && i <= 7;
        const bool after = i > 7;
        for (int t = 0; t < 4; ++t) {
            // Steps 0 to 4 are rests in all tracks, steps 5 to 7 hold CIS, value 2, in track 1 and
            // rests elsewhere, and from step 8 on there are end marks.
            const int expected = after ? 255 : written && t == 1 ? 2 : 0;
            EXPECT_EQ(SongPatterns[t][i], expected) << "track " << t << " step " << i;
            const QString text = after ? "255" : written && t == 1 ? "CIS" : "0";
            EXPECT_EQ(Cell(i + 1, t + 1), text) << "track " << t << " step " << i;
        }
    }
    EXPECT_EQ(EditPoint, 8);
    EXPECT_EQ(FForm->Label25->text(), "8");
}

TEST_F(EditorTest, NoteReplacesTheSelectedTrackOnlyAndLeavesOtherSteps) {
    ClickKey(FForm->Panel8); // Front step 0 "A", the others rests
    // The first note moved the edit point to step 1, so the click on the cell goes back to step 0
    // as well as changing the track. In the other tracks only an end mark gives way to a rest; a
    // note or rest already there is kept.
    ClickCell(1, 2);
    ClickKey(FForm->Panel1); // Rear step 0 "C"
    EXPECT_EQ(SongPatterns[0][0], 10) << "a note in another track stays";
    EXPECT_EQ(SongPatterns[1][0], 1);
    EXPECT_EQ(SongPatterns[2][0], 0) << "a rest in another track stays";
    ClickCell(1, 1);
    ClickKey(FForm->Panel2); // Front step 0 "D"
    EXPECT_EQ(SongPatterns[0][0], 3);
    EXPECT_EQ(Cell(1, 1), "D");
    EXPECT_EQ(SongPatterns[1][0], 1);
    EXPECT_EQ(Cell(1, 2), "C");
}

// A track ends at its first end mark: a note past it lengthens every track up to it with rests,
// so that nothing lies after an end mark.
TEST_F(EditorTest, JumpForwardFillsTheStepsBeforeWithRests) {
    // Column 11 is step 10, ten steps past the end of the empty song.
    ClickCell(11, 1);
    ClickKey(FForm->Panel3); // "E"
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(SongPatterns[t][i], 0) << "track " << t << " step " << i;
            EXPECT_EQ(Cell(i + 1, t + 1), "0") << "track " << t << " step " << i;
        }
        EXPECT_EQ(SongPatterns[t][10], t == 0 ? 5 : 0) << "track " << t;
        EXPECT_EQ(SongPatterns[t][11], 255) << "track " << t;
    }
    EXPECT_EQ(Cell(11, 1), "E");
    EXPECT_EQ(EditPoint, 11);
}

TEST_F(EditorTest, PauseWritesRestsWithoutSound) {
    ClickCell(1, 3);
    SetMultiplier(5);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    // Five steps of 100 ms would take 500 ms if the rest were played, so a limit of 250 ms tells
    // the two apart with room on both sides.
    EXPECT_LT(clock.elapsed(), 250) << "a rest of 500 ms would have been played";
    EXPECT_EQ(FForm->ToneGen1->Frequency(), 20) << "the rest's frequency 0 raised to the lowest";
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(SongPatterns[t][i], 0) << "track " << t << " step " << i;
            EXPECT_EQ(Cell(i + 1, t + 1), "0") << "track " << t << " step " << i;
        }
        EXPECT_EQ(SongPatterns[t][5], 255) << "track " << t;
    }
    EXPECT_EQ(EditPoint, 5);
    EXPECT_EQ(FForm->Label25->text(), "5");
}

// Neither case changes the song or the edit point, but they differ in the generator. Zero leaves
// it at its starting 440 Hz and 100 ms. With -2 the key's 277 Hz is set, and the length of -200 ms
// is raised to the minimum of 10. Zero has to come first, since the other case changes the values
// it expects.
TEST_F(EditorTest, MultiplierZeroOrNegativeWritesNothing) {
    struct Case {
        const char* Name;
        std::int32_t M;
        std::int16_t Frequency; // what the generator holds afterwards
        std::int16_t Duration;
    };
    const Case cases[] = {
        {"0: nothing at all", 0, 440, 100},
        {"-2: the shortest sound", -2, 277, 10},
    };
    for (const Case& c : cases) {
        ClickCell(4, 1);
        const TSongPatterns before = SongPatterns;
        SetMultiplier(c.M);
        ClickKey(FForm->Panel4); // "CIS"
        EXPECT_EQ(FForm->ToneGen1->Frequency(), c.Frequency) << c.Name;
        EXPECT_EQ(FForm->ToneGen1->Duration(), c.Duration) << c.Name;
        EXPECT_EQ(SongPatterns, before) << c.Name;
        EXPECT_EQ(Cell(4, 1), "255") << c.Name;
        EXPECT_EQ(EditPoint, 3) << c.Name;
        EXPECT_EQ(FForm->Label25->text(), "3") << c.Name;
    }
}

TEST_F(EditorTest, MultiplierTextThatIsNoIntegerReadsAsZero) {
    // Starts from 4 so that a multiplier kept from before would show up as four written notes.
    SetMultiplier(4);
    // Sets the text in the spin box's inner line edit, since an integer setter cannot leave it
    // empty. The click on the key then turns the empty text into 0.
    FForm->CSpinEdit1->findChild<QLineEdit*>()->setText("");
    ClickKey(FForm->Panel1);
    EXPECT_EQ(FForm->CSpinEdit1->text(), "0");
    EXPECT_EQ(SongPatterns[0][0], 255);
    EXPECT_EQ(EditPoint, 0);
    EXPECT_EQ(FForm->ToneGen1->Frequency(), 440) << "nothing sounded";
}

TEST_F(EditorTest, StepsPastTheGridGoIntoTheStoreOnly) {
    // Column 249 is step 248, the last step with a cell. A note of three steps from there has one
    // step in the grid, while steps 249 and 250 exist only in SongPatterns.
    ClickCell(249, 1);
    ASSERT_EQ(EditPoint, 248);
    ASSERT_EQ(FForm->Label25->text(), "248");
    SetMultiplier(3);
    ClickKey(FForm->Panel1); // "C"
    for (int i = 248; i <= 250; ++i) {
        EXPECT_EQ(SongPatterns[0][i], 1) << "step " << i;
    }
    EXPECT_EQ(SongPatterns[0][251], 0);
    EXPECT_EQ(Cell(249, 1), "C");
    EXPECT_EQ(Cell(249, 2), "0");
    EXPECT_EQ(SongPatterns[1][249], 0) << "the end mark of another track became a rest";
    EXPECT_EQ(EditPoint, 251);
    EXPECT_EQ(FForm->Label25->text(), "251");
}

TEST_F(EditorTest, EditPoint255WritesNothingAndWrapsToStepZero) {
    // Note entry reaches 255 by running past step 254.
    EditPoint = 255;
    const TSongPatterns before = SongPatterns;
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    EXPECT_EQ(SongPatterns, before) << "there is no step 255";
    EXPECT_EQ(EditPoint, 0);
    EXPECT_EQ(FForm->Label25->text(), "0");

    // From 253 the edit point runs through 254 and 255 to 0 and 1.
    EditPoint = 253;
    SetMultiplier(4);
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(SongPatterns[t][0], 0) << "track " << t;
        EXPECT_EQ(SongPatterns[t][1], 255) << "track " << t;
    }
    EXPECT_EQ(SongPatterns[0][253], 0);
    EXPECT_EQ(SongPatterns[0][254], 0);
    EXPECT_EQ(EditPoint, 1);
}

TEST_F(EditorTest, NoTrackSelectedWritesNothing) {
    // An index of -1 means that no track is selected. With a track selected, multiplier 3 would
    // have moved the edit point from 7 to 10.
    FForm->RadioGroup1->SetItemIndex(-1);
    EditPoint = 7;
    SetMultiplier(3);
    const TSongPatterns before = SongPatterns;
    QTest::mouseClick(FForm->Button1, Qt::LeftButton);
    EXPECT_EQ(SongPatterns, before);
    EXPECT_EQ(EditPoint, 7);
    EXPECT_EQ(FForm->Label25->text(), "7");
}

// Rests keep these fast: the duration is what the generator would have played for.
TEST_F(EditorTest, LongMultipliersUseTheGeneratorsLimitsAndStayFast) {
    struct Case {
        std::int32_t M;
        std::int16_t Duration;
    };
    // The length is M times 100 ms, held between 10 and 32767. 327 gives 32700, which still fits
    // 16 bits, while 328 would give 32800 and is held at 32767. INT_MAX and INT_MIN check that the
    // product does not overflow on the way to the limit.
    const Case cases[] = {{1, 100}, {327, 32700}, {328, 32767}, {100000, 32767}, {INT_MAX, 32767},
                          {-1, 10}, {-327, 10},   {-328, 10},   {INT_MIN, 10}};
    for (const Case& c : cases) {
        // Empties the song again, since the end marks expected below would otherwise be hidden by
        // the rests of the case before.
        FForm->Button4->click();
        EditPoint = 0;
        SetMultiplier(c.M);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
        EXPECT_LT(clock.elapsed(), 10000) << c.M;
        EXPECT_EQ(FForm->ToneGen1->Duration(), c.Duration) << c.M;
        // The edit point is one byte and wraps at 256: 327 ends at 71, 100000 at 160 and INT_MAX
        // at 255. Zero or less leaves it at 0.
        const std::uint8_t expected = c.M > 0 ? static_cast<std::uint8_t>(c.M % 256) : 0;
        EXPECT_EQ(EditPoint, expected) << c.M;
        if (c.M > 0) {
            EXPECT_EQ(FForm->Label25->text(), QString::number(expected)) << c.M;
        }
        // Only the first 250 steps are compared, so a longer run of rests counts as 250 here.
        const int filled = c.M <= 0 ? 0 : std::min(c.M, 250);
        for (int t = 0; t < 4; ++t) {
            for (int i = 0; i < 250; ++i) {
                ASSERT_EQ(SongPatterns[t][i], i < filled ? 0 : 255)
                    << c.M << " track " << t << " step " << i;
            }
        }
        // Column 249 is step 248, which becomes a rest once at least 249 steps are written.
        EXPECT_EQ(Cell(249, 1), c.M >= 249 ? "0" : "255") << c.M;
    }
}

TEST_F(EditorTest, KeyShowsItsPressedColourUntilItsNoteIsEntered) {
    struct Case {
        const char* Name;
        TKeyPanel* Key;
        QColor Rest;
        QColor Pressed;
    };
    const Case cases[] = {
        {"white key C", FForm->Panel1, Qt::white, QColor(128, 128, 128)},
        {"black key CIS", FForm->Panel4, Qt::black, QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        const QPoint inside(8, 60);
        // Press and release are sent separately so that the colour can be checked between them;
        // the note is entered on release.
        QTest::mousePress(c.Key, Qt::LeftButton, {}, InsideKey(c.Key));
        EXPECT_EQ(c.Key->Color(), c.Pressed) << c.Name;
        EXPECT_EQ(c.Key->grab().toImage().pixelColor(inside), c.Pressed)
            << c.Name << ": the pressed colour is painted";
        EXPECT_EQ(EditPoint, 0) << c.Name << ": a press alone enters nothing";

        // The note is written after it has sounded; the key is still pressed then.
        QColor colourWhileEntering;
        // Writing the note changes the grid's model, so the signal arrives in the middle of the
        // entry. Only the first one records the colour, as later changes might come after the key
        // is back at rest. The connection must be made before the release, which returns only when
        // the note has been entered.
        const auto connection =
            QObject::connect(FForm->StringGrid1->model(), &QAbstractItemModel::dataChanged, [&] {
                if (!colourWhileEntering.isValid()) {
                    colourWhileEntering = c.Key->Color();
                }
            });
        QTest::mouseRelease(c.Key, Qt::LeftButton, {}, InsideKey(c.Key));
        // The lambda refers to locals of this pass of the loop and must not be called after they
        // are gone.
        QObject::disconnect(connection);
        EXPECT_EQ(colourWhileEntering, c.Pressed) << c.Name;
        EXPECT_EQ(c.Key->Color(), c.Rest) << c.Name;
        EXPECT_EQ(c.Key->grab().toImage().pixelColor(inside), c.Rest) << c.Name;
        EXPECT_EQ(EditPoint, 1) << c.Name;
        // Puts the next key at step 0 again, so that its checks for edit points 0 and 1 hold.
        EditPoint = 0;
    }
}

TEST_F(EditorTest, PressDraggedOffTheKeyOrWithOtherButtonsEntersNothing) {
    struct Case {
        const char* Name;
        TKeyPanel* Key;
        Qt::MouseButton Button;
        QPoint Release; // relative to the key
        QColor Pressed;
    };
    // The first two cases use the left button and release outside the key: left of the white one,
    // below the black one. The other two release at a point on the key, so that the button alone
    // is the reason nothing is entered.
    const Case cases[] = {
        {"white key dragged off", FForm->Panel1, Qt::LeftButton, {-20, 50}, QColor(128, 128, 128)},
        {"black key dragged off", FForm->Panel4, Qt::LeftButton, {10, 200}, QColor(0, 0, 255)},
        {"right button", FForm->Panel1, Qt::RightButton, {12, 150}, QColor(128, 128, 128)},
        {"middle button", FForm->Panel4, Qt::MiddleButton, {12, 60}, QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        // Read before the press, so each key is compared with its own colour at rest.
        const QColor rest = c.Key->Color();
        QTest::mousePress(c.Key, c.Button, {}, QPoint(12, 60));
        EXPECT_EQ(c.Key->Color(), c.Pressed) << c.Name;
        // The key has the mouse, so it receives the release wherever the pointer is.
        QTest::mouseRelease(c.Key, c.Button, {}, c.Release);
        EXPECT_EQ(c.Key->Color(), rest) << c.Name;
        // 440 is the generator's starting frequency. Neither key sounds at it, so a tone from any
        // case so far would have changed the value.
        EXPECT_EQ(FForm->ToneGen1->Frequency(), 440) << c.Name << ": nothing sounded";
        EXPECT_EQ(SongPatterns[0][0], 255) << c.Name;
        EXPECT_EQ(EditPoint, 0) << c.Name;
    }
}
