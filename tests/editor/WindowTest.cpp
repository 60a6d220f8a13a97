/*
 * Checks the editor's main window as it stands after start-up: its place on the screen, the
 * geometry, texts and tab order of its controls, the empty grid and song, the file dialogs and the
 * tone generator's settings. Most tests read the window and form that the fixture provides. The
 * placement rule is tested apart, as a plain function on rectangles, and the start-up test then
 * uses that same function to work out where a window started through TApplication has to appear.
 */
#include "EditorTestSupport.h"

#include "ToneGenLayout.h"
#include "WindowPlacement.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <climits>

namespace {

// Gives the caption or content of the three kinds of control that have one here. Others, such as
// the grid, the radio group and the spin box, give an empty string, which is what the layout table
// lists for them.
QString TextOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    return {};
}

} // namespace

TEST_F(EditorTest, WindowHasItsCaptionSizeAndLook) {
    EXPECT_EQ(FWindow->windowHandle()->title(), "Q-MV Soundfile Editor");
    EXPECT_EQ(FWindow->pos(), QPoint(247, 245));
    // The form keeps the client area of the 1142 x 661 window; the menu bar stands above it.
    const QMenuBar* menus = FWindow->menuBar();
    // The checks below are relative to this height. With a height of 0 they could pass without a
    // visible menu bar, so the test stops here in that case.
    ASSERT_GT(menus->height(), 0);
    EXPECT_EQ(menus->geometry(), QRect(0, 0, 1134, menus->height()));
    EXPECT_EQ(FForm->geometry(), QRect(0, menus->height(), 1134, 634));
    // The menu bar's height is added to the form's 634 and not taken from it, so the controls keep
    // their room.
    EXPECT_EQ(FWindow->size(), QSize(1134, 634 + menus->height()));
    EXPECT_EQ(FWindow->centralWidget(), FForm);
    EXPECT_EQ(FForm->font().family(), "MS Sans Serif");
    EXPECT_EQ(FForm->font().pixelSize(), 10) << "the Arial-metric stand-in of the 8-point font";
    // The form has to be painted in the colour of button faces, whatever that colour is in the
    // current palette.
    EXPECT_EQ(FForm->palette().color(QPalette::Window), FForm->palette().color(QPalette::Button));
    EXPECT_TRUE(FForm->autoFillBackground());
}

TEST(WindowPlacementTest, WindowKeepsItsPositionWhereItFitsAndMovesInOtherwise) {
    struct PlacementCase {
        const char* Name;
        QRect Wanted;
        QRect Available;
        QPoint Expected;
    };
    const QSize window(1142, 661);
    // On each axis the window moves back just far enough to end at the available edge, but not
    // past its near edge. On the 1366 x 736 screen x becomes 1366 - 1142 = 224 and y 736 - 661 =
    // 75. On the 1024 x 600 screen the same sums give -118 and -61, so the corner 0, 0 wins. The
    // exact fit catches an error of one pixel, which QRect's right() and bottom() invite, as they
    // lie one less than left plus width and top plus height.
    const PlacementCase cases[] = {
        {"fits a large screen", {{247, 245}, window}, {0, 0, 1920, 1080}, {247, 245}},
        {"fits exactly", {{247, 245}, window}, {0, 0, 247 + 1142, 245 + 661}, {247, 245}},
        {"a small screen with a panel at the bottom",
         {{247, 245}, window},
         {0, 0, 1366, 736},
         {224, 75}},
        {"a panel at the top", {{247, 0}, window}, {0, 32, 1366, 736}, {224, 32}},
        {"a second screen to the left", {{247, 245}, window}, {-1366, 0, 1366, 768}, {-1142, 107}},
        {"larger than the screen keeps the title bar",
         {{247, 245}, window},
         {0, 0, 1024, 600},
         {0, 0}},
        {"left of the screen", {{-50, -20}, window}, {0, 0, 1920, 1080}, {0, 0}},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(FittedWindowPosition(c.Wanted, c.Available), c.Expected) << c.Name;
    }
}

TEST_F(EditorTest, StartUpPlacesTheWindowInsideTheScreen) {
    // The form is the window's central widget and goes with it, so the pointer is cleared first.
    // The fixture's window has to go because the timer below would take any visible MainWindow for
    // the one that Run shows.
    FForm = nullptr;
    FWindow.reset();
    // Stays invalid unless the timer finds a window, which the first assertion after Run relies
    // on.
    QRect shown;
    QSize client;
    QRect available;
    QTimer closer;
    // Runs inside Run's event loop every 20 ms until the main window is visible. The measurements
    // are copied out before close(), since the window is not available to the test once Run has
    // returned.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* main = dynamic_cast<MainWindow*>(window);
                main != nullptr && main->isVisible()) {
                shown = window->frameGeometry();
                client = main->Form()->size();
                available = window->screen()->availableGeometry();
                window->close();
            }
        }
    });
    // Has to start before Run, which does not return while the window is open.
    closer.start(20);
    static_cast<TApplication*>(QApplication::instance())->Run([] {
        return std::make_unique<MainWindow>();
    });
    ASSERT_TRUE(shown.isValid());
    EXPECT_EQ(client, QSize(TForm1::ClientWidth, TForm1::ClientHeight))
        << "the form keeps its size";
    // The offscreen screen is smaller than the window: it starts at the screen's corner. On a
    // screen that holds it, the layout's position stands (the table above).
    const QPoint expected = FittedWindowPosition(QRect({247, 245}, shown.size()), available);
    EXPECT_EQ(shown.topLeft(), expected);
    // Guards the test itself: on a screen with room for the window, the check above would pass
    // even if start-up never moved anything.
    EXPECT_NE(expected, QPoint(247, 245)) << "the offscreen screen no longer holds the window";
}

TEST_F(EditorTest, ControlsStandWhereTheLayoutPutsThem) {
    // Labels size themselves to their text, so only their corner is fixed.
    const auto at = [](int x, int y) { return QRect(QPoint(x, y), QSize(-1, -1)); };
    // Positions are relative to the form, so the height of the menu bar does not enter into them.
    // The loop checks that each control is a direct child of the form, without which pos() would
    // be measured from something else.
    const std::vector<std::tuple<const char*, QWidget*, QRect, QString>> cases = {
        {"Label24", FForm->Label24, at(88, 24), "Current Edit Point:"},
        {"Label25", FForm->Label25, at(184, 24), "0"},
        {"Label28", FForm->Label28, at(88, 40), "PlayPos:"},
        {"Label29", FForm->Label29, at(184, 40), "0"},
        {"StringGrid1", FForm->StringGrid1, QRect(80, 64, 961, 185), ""},
        {"RadioGroup1", FForm->RadioGroup1, QRect(8, 88, 65, 105), ""},
        {"Button6", FForm->Button6, QRect(88, 264, 75, 25), "Play one Track"},
        {"Button7", FForm->Button7, QRect(192, 264, 75, 25), "Stop"},
        {"Button4", FForm->Button4, QRect(760, 16, 75, 25), "Clear Song"},
        {"Button3", FForm->Button3, QRect(856, 16, 81, 25), "Load From File"},
        {"Button2", FForm->Button2, QRect(960, 16, 75, 25), "Save to File"},
        {"Label26", FForm->Label26, at(80, 584), "Tone Length:"},
        {"Edit1", FForm->Edit1, QRect(160, 582, 49, 21), "512"},
        {"Button1", FForm->Button1, QRect(400, 576, 329, 33), "Pause"},
        {"Label27", FForm->Label27, at(896, 584), "Tone Multiplier"},
        {"CSpinEdit1", FForm->CSpinEdit1, QRect(976, 576, 65, 22), ""},
    };
    for (const auto& [name, control, geometry, text] : cases) {
        // Stops at a missing control, because the lines below dereference it.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->parentWidget(), FForm) << name;
        EXPECT_EQ(control->pos(), geometry.topLeft()) << name;
        if (geometry.width() > 0) {
            EXPECT_EQ(control->size(), geometry.size()) << name;
        }
        EXPECT_EQ(TextOf(control), text) << name;
        EXPECT_TRUE(control->isVisible()) << name;
    }
    // A label is as large as its text, "Current Edit Point:" no wider than the room before the
    // edit point.
    EXPECT_LE(FForm->Label24->x() + FForm->Label24->width(), FForm->Label25->x());
    EXPECT_LE(FForm->Label28->x() + FForm->Label28->width(), FForm->Label29->x());
}

TEST_F(EditorTest, InitialValuesOfTheControls) {
    EXPECT_EQ(FForm->RadioGroup1->ItemIndex(), 0);
    // Asserted, not just expected, because the loop below dereferences four items.
    ASSERT_EQ(FForm->RadioGroup1->ItemCount(), 4);
    const char* items[] = {"Front", "Rear", "Left", "Right"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FForm->RadioGroup1->Item(i)->text(), items[i]);
    }
    EXPECT_TRUE(FForm->RadioGroup1->title().isEmpty());
    EXPECT_EQ(FForm->CSpinEdit1->value(), 1);
    // The box accepts the whole range of int and sets no narrower limit on the multiplier.
    EXPECT_EQ(FForm->CSpinEdit1->minimum(), INT_MIN);
    EXPECT_EQ(FForm->CSpinEdit1->maximum(), INT_MAX);
    EXPECT_EQ(FForm->CSpinEdit1->singleStep(), 1);
    // The edit point 0 shows in column 0 + 1.
    EXPECT_EQ(FForm->StringGrid1->Col(), 1) << "the cell of the edit point";
    EXPECT_EQ(FForm->StringGrid1->Row(), 1);
    EXPECT_EQ(EditPoint, 0);
}

TEST_F(EditorTest, GridHasItsShape) {
    TStringGrid* grid = FForm->StringGrid1;
    EXPECT_EQ(grid->ColCount(), 250);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->horizontalHeader()->height(), 24);
    // The column without a step, the first step's column and the last column stand for all the
    // others.
    for (int c : {0, 1, 249}) {
        EXPECT_EQ(grid->columnWidth(c), 64) << c;
    }
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(grid->rowHeight(r), 24) << r;
    }
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
    EXPECT_TRUE(grid->showGrid());
    // Typing must not open a cell editor.
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The grid draws its own selection of steps.
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::NoSelection);
    // Fixed sections cannot be dragged to another size, so the widths and heights checked above
    // hold while the program runs.
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_FALSE(grid->horizontalHeader()->sectionsMovable());
    EXPECT_FALSE(grid->verticalHeader()->sectionsMovable());
    EXPECT_NE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_NE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(EditorTest, StartUpGridShowsStepNumbersAndEmptyTracks) {
    EXPECT_EQ(Cell(0, 0), "") << "column 0 belongs to no step";
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(Cell(0, r), "") << "row " << r;
    }
    // Column c shows step c - 1, so columns 1 to 249 show steps 0 to 248.
    for (int c = 1; c < 250; ++c) {
        // These loops assert so that a wrong grid stops the test at its first bad cell instead of
        // reporting about a thousand.
        ASSERT_EQ(Cell(c, 0), QString::number(c - 1)) << "column " << c;
        for (int r = 1; r <= 4; ++r) {
            ASSERT_EQ(Cell(c, r), "255") << "column " << c << " row " << r;
        }
    }
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 250; ++i) {
            ASSERT_EQ(SongPatterns[t][i], 255) << "track " << t << " step " << i;
        }
        // The array is longer than a track: start-up fills steps 0 to 249 with 255, and the
        // entries from 250 to 254 have to stay 0.
        for (int i = 250; i < 255; ++i) {
            EXPECT_EQ(SongPatterns[t][i], 0) << "track " << t << " step " << i;
        }
    }
}

TEST_F(EditorTest, FocusGoesThroughTheControlsInTabOrder) {
    // QApplication reports a focus widget only while one of its windows is active, so the test
    // waits for activation before it looks.
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    EXPECT_EQ(QApplication::focusWidget(), FForm->StringGrid1) << "the first control has focus";
    // Lists the stops after the grid and ends with the grid again, so eleven presses of Tab close
    // the circle. The radio group counts as one stop, and so does the keyboard: from Key(1) the
    // next Tab already leaves it.
    const std::vector<std::pair<const char*, QWidget*>> order = {
        {"RadioGroup1", FForm->RadioGroup1->Item(0)},
        {"Button1", FForm->Button1},
        {"Edit1", FForm->Edit1},
        {"Button2", FForm->Button2},
        {"Button3", FForm->Button3},
        {"Button4", FForm->Button4},
        {"CSpinEdit1", FForm->CSpinEdit1},
        {"Button6", FForm->Button6},
        {"Button7", FForm->Button7},
        {"the keyboard", FForm->Key(1)},
        {"StringGrid1", FForm->StringGrid1},
    };
    for (const auto& [name, control] : order) {
        // Each press goes to whatever has the focus now, so every step builds on the one before
        // and a wrong stop can make later ones fail too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // A child of the expected control counts as well, since a composite control may give the
        // focus to an inner widget.
        EXPECT_TRUE(focus == control || (focus != nullptr && focus->parentWidget() == control))
            << name << " should have focus, not "
            << (focus ? focus->metaObject()->className() : "nothing");
    }
}

TEST_F(EditorTest, FileDialogsAreSetUpForSoundFiles) {
    struct DialogCase {
        const char* Name;
        QFileDialog* Dialog;
        QString Filter;
        QFileDialog::AcceptMode Mode;
    };
    // The dialogs differ in filter text and accept mode; the checks in the loop hold for both.
    for (const DialogCase& c : {DialogCase{"SaveDialog1", FForm->SaveDialog1, "Q-MV Sounds (*.snd)",
                                           QFileDialog::AcceptSave},
                                DialogCase{"OpenDialog1", FForm->OpenDialog1,
                                           "Q-MV Sound Files (*.snd)", QFileDialog::AcceptOpen}}) {
        EXPECT_EQ(c.Dialog->nameFilters(), QStringList{c.Filter}) << c.Name;
        // Qt adds this suffix to a name typed without one, so "song" becomes "song.snd".
        EXPECT_EQ(c.Dialog->defaultSuffix(), "snd") << c.Name;
        EXPECT_EQ(c.Dialog->acceptMode(), c.Mode) << c.Name;
        EXPECT_EQ(c.Dialog->fileMode(), QFileDialog::AnyFile)
            << c.Name << ": the file need not exist";
        // The dialog hands back the name of an existing file without asking whether to replace it.
        EXPECT_TRUE(c.Dialog->testOption(QFileDialog::DontConfirmOverwrite)) << c.Name;
        // Qt's own dialog is used on every platform instead of the system's.
        EXPECT_TRUE(c.Dialog->testOption(QFileDialog::DontUseNativeDialog)) << c.Name;
        EXPECT_FALSE(c.Dialog->isVisible()) << c.Name;
    }
}

TEST_F(EditorTest, ToneGeneratorHasTheStoredSettings) {
    TToneGen& gen = *FForm->ToneGen1;
    EXPECT_EQ(gen.Owner(), nullptr);
    EXPECT_FALSE(gen.IsLoading());
    EXPECT_EQ(gen.Frequency(), 440);
    EXPECT_EQ(gen.Duration(), 100);
    EXPECT_EQ(gen.Waveform(), tgSquare);
    EXPECT_EQ(gen.Attack(), 0);
    EXPECT_EQ(gen.Hold(), 0);
    EXPECT_EQ(gen.Decay(), 0);
    EXPECT_EQ(gen.Sustain(), 0);
    EXPECT_EQ(gen.Release(), 0);
    EXPECT_EQ(gen.Async(), tgFalse);
    EXPECT_EQ(gen.Loop(), tgFalse);
    EXPECT_EQ(gen.Resolution(), tg16Bit);
    EXPECT_EQ(gen.Quality(), tgHiQ);
    EXPECT_EQ(gen.LeftVolume(), 100);
    EXPECT_EQ(gen.RightVolume(), 100);
    EXPECT_EQ(gen.Stereo(), tgFalse);
    EXPECT_EQ(gen.AMLevel(), tgAMLevel4);
    EXPECT_EQ(gen.AMAmplitude(), 0);
    EXPECT_EQ(gen.AMWaveform(), tgSquare);
    // 2.0 is exact in binary, so comparing floats for equality is sound here.
    EXPECT_EQ(gen.AMFrequency(), 2.0f);
    EXPECT_EQ(gen.AMUseMultiplier(), tgFalse);

    // The level table as the generator stores it again, byte for byte.
    const std::vector<std::uint8_t> expected = {
        7, 0, 0, 0,                                     // last index
        0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x00, 0x00, 0x3F, // level 1: 0, square, 0.5
        0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, // level 2: 0, square, 1.0
        0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F, // level 3: 0, square, 1.5
        0, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x00, 0x00, 0x40, // level 4: 0, square, 2.0
        0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x20, 0x40, // level 5: 0, sine, 2.5
        0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x40, 0x40, // level 6: 0, sine, 3.0
        0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x60, 0x40, // level 7: 0, sine, 3.5
        0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x40, // level 8: 0, sine, 4.0
    };
    // The source data is compared first and the generator's own output after it, so a failure
    // shows whether the table itself or its way through the generator differs.
    EXPECT_EQ(ToneGen1AMArrayData(), expected);
    platform::TMemoryStream stored;
    ASSERT_TRUE(gen.WriteBinaryProperty("AMArrayData", stored));
    EXPECT_EQ(stored.Bytes(), expected) << "the table restored into the generator";
}
