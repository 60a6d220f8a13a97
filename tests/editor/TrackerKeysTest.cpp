/*
 * Types keys into the editor's form and checks which note each one enters, where it lands, and
 * when typing has to leave the song alone. ExpectNote handles one key: it copies the song and the
 * edit point, types, then compares song, grid, tone generator and edit point with what the name
 * demands; ExpectRow repeats this over a row of keys. Order matters within a test, since an
 * entered note moves the edit point on and the octave stays where the last octave key left it.
 */
#include "EditingTestSupport.h"

#include "TrackerKeys.h"

#include <QKeyEvent>

namespace {

// Keys stand in semitone order. Notes count up from 1, after the rest at 0, so G at index 6 enters
// 7, "FIS", in octave 0.
const QList<Qt::Key> BottomRow = {Qt::Key_Z, Qt::Key_S, Qt::Key_X, Qt::Key_D, Qt::Key_C, Qt::Key_V,
                                  Qt::Key_G, Qt::Key_B, Qt::Key_H, Qt::Key_N, Qt::Key_J, Qt::Key_M};
// One octave above BottomRow, position by position: Q enters "c" where Z enters "C".
const QList<Qt::Key> TopRow = {Qt::Key_Q, Qt::Key_2, Qt::Key_W, Qt::Key_3, Qt::Key_E, Qt::Key_R,
                               Qt::Key_5, Qt::Key_T, Qt::Key_6, Qt::Key_Y, Qt::Key_7, Qt::Key_U};

// The number is used as an index as it is, so it has to be a rest or a note, not the 255 of an
// empty step.
QString Name(int note) {
    return QString::fromUtf8(NoteNames[static_cast<std::size_t>(note)].data());
}

} // namespace

class TrackerKeysTest : public EditingTest {
  protected:
    void SetUp() override {
        EditingTest::SetUp();
        FForm->StringGrid1->setFocus();
    }
    // Types key and checks that it entered the note named name at the edit point, or nothing
    // when name is empty.
    void ExpectNote(Qt::Key key, const QString& name, Qt::KeyboardModifiers modifiers = {}) {
        // Both globals are copied before the key is typed, as typing changes them.
        const std::uint8_t at = EditPoint;
        const TSongPatterns before = SongPatterns;
        // Built before typing, so a failure names the octave in which the key was pressed.
        const std::string what = QKeySequence(key | modifiers).toString().toStdString() +
                                 " in octave " + std::to_string(FForm->TrackerKeys->Octave());
        TypeKeys(QKeySequence(key | modifiers));
        if (name.isEmpty()) {
            EXPECT_EQ(SongPatterns, before) << what << " enters nothing";
            EXPECT_EQ(EditPoint, at) << what;
            return;
        }
        // Reads track 0, so that track has to be the current one. Step at shows in column at + 1,
        // because column 0 belongs to no step: step 0 is Cell(1, 1).
        const int note = SongPatterns[0][at];
        EXPECT_EQ(Name(note), name) << what;
        EXPECT_EQ(Cell(at + 1, 1), name) << what;
        if (note != RestStep) {
            EXPECT_EQ(FForm->ToneGen1->Frequency(), NoteFrequencies[note]) << what << " sounds";
        }
        EXPECT_EQ(EditPoint, at + 1) << what;
    }
    // Keys beyond the end of names get an empty QString and so must enter nothing. With five names
    // for TopRow, the seven keys from R to U are checked that way.
    void ExpectRow(const QList<Qt::Key>& keys, const QStringList& names) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            ExpectNote(keys[k], k < names.size() ? names[k] : QString());
        }
    }
};

// The 41 notes are 12 + 12 from both rows in octave 0, 12 more from the top row in octave 1 and 5
// in octave 2. Higher up the bottom row repeats notes already seen, so Z alone is tried there.
TEST_F(TrackerKeysTest, BothRowsInEveryOctaveReachAllFortyOneKeys) {
    ExpectRow(BottomRow, {"C", "CIS", "D", "DIS", "E", "F", "FIS", "G", "GIS", "A", "AIS", "H"});
    ExpectRow(TopRow, {"c", "cis", "d", "dis", "e", "f", "fis", "g", "gis", "a", "ais", "h"});
    TypeKeys(QKeySequence(Qt::Key_PageUp));
    ExpectRow(TopRow,
              {"c'", "cis'", "d'", "dis'", "e'", "f'", "fis'", "g'", "gis'", "a'", "ais'", "h'"});
    // Above e'' there are no keys; the highest base is c'.
    TypeKeys(QKeySequence(Qt::Key_Plus | Qt::KeypadModifier));
    // The keypad's plus has already reached octave 2, so this Page Up has to change nothing.
    TypeKeys(QKeySequence(Qt::Key_PageUp));
    ExpectRow(TopRow, {"c''", "cis''", "d''", "dis''", "e''"});
    ExpectNote(Qt::Key_Z, "c'");
    TypeKeys(QKeySequence(Qt::Key_PageDown));
    ExpectNote(Qt::Key_Z, "c");
    // The first minus goes from octave 1 to 0, and the second has to stay there.
    TypeKeys(QKeySequence(Qt::Key_Minus | Qt::KeypadModifier));
    TypeKeys(QKeySequence(Qt::Key_Minus | Qt::KeypadModifier));
    ExpectNote(Qt::Key_Z, "C");
    EXPECT_EQ(FForm->TrackerKeys->Octave(), 0);
}

TEST_F(TrackerKeysTest, OneEntersARestAndOtherKeysNothing) {
    ExpectNote(Qt::Key_1, "0");
    EXPECT_EQ(Cell(1, 2), "0") << "as Pause, the other tracks' empty steps too";
    for (Qt::Key key :
         {Qt::Key_A, Qt::Key_K, Qt::Key_4, Qt::Key_8, Qt::Key_Comma, Qt::Key_Plus, Qt::Key_Minus}) {
        ExpectNote(key, "");
    }
    // Keys with a modifier belong to the commands (Ctrl+Z undoes the rest).
    ExpectNote(Qt::Key_Z, "", Qt::ShiftModifier);
    ExpectNote(Qt::Key_Z, "", Qt::AltModifier);
    // The keys typed since the rest entered nothing, so the rest is still the latest edit and one
    // undo empties step 0 again.
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(SongPatterns[0][0], 255);
    // The numeric pad's digits are not in the layout.
    ExpectNote(Qt::Key_1, "", Qt::KeypadModifier);
}

TEST_F(TrackerKeysTest, KeysEnterNotesWhereverTheFocusIsButInTheNumberBoxes) {
    struct Case {
        const char* Name;
        QWidget* Focus;
    };
    const Case cases[] = {
        {"grid", FForm->StringGrid1},
        {"radio button", FForm->RadioGroup1->Item(2)},
        {"Play one Track", FForm->Button6},
        {"Load From File", FForm->Button3},
    };
    for (const Case& c : cases) {
        c.Focus->setFocus();
        ASSERT_TRUE(c.Focus->hasFocus()) << c.Name;
        // The check below reads track 0, so item 0 is selected after the focus has moved and
        // before the key is typed.
        FForm->RadioGroup1->SetItemIndex(0);
        const std::uint8_t at = EditPoint;
        TypeKeys(QKeySequence(Qt::Key_G));
        EXPECT_EQ(SongPatterns[0][at], 7) << c.Name << ": G enters \"FIS\"";
        EXPECT_TRUE(c.Focus->hasFocus()) << c.Name;
        EXPECT_EQ(FForm->Label29->text(), "0") << c.Name << ": no preview started";
    }

    // With the focus in the grid, letters move its current cell only with the edit point.
    ClickCell(5, 2);
    // Column 5 is step 4. Z and M enter notes and take the edit point to 6, shown in column 7; A
    // and the Page keys must not move the current cell, as they can in an ordinary item view.
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_A, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_M}) {
        TypeKeys(QKeySequence(key));
    }
    EXPECT_EQ(FForm->StringGrid1->Col(), 7);
    EXPECT_EQ(FForm->StringGrid1->Row(), 2);
    EXPECT_EQ(EditPoint, 6) << "two notes entered from step 4";

    // Space keeps pressing the focused button.
    FForm->Button1->setFocus();
    TypeKeys(QKeySequence(Qt::Key_Space));
    EXPECT_EQ(SongPatterns[1][6], 0) << "Pause";
    EXPECT_EQ(EditPoint, 7);
}

TEST_F(TrackerKeysTest, NumberBoxesKeepTheirKeys) {
    const TSongPatterns before = SongPatterns;
    FForm->Edit1->setText("5");
    FForm->Edit1->setFocus();
    // Puts the cursor at the end with nothing selected, so the typed characters follow the 5.
    FForm->Edit1->end(false);
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_2, Qt::Key_1, Qt::Key_PageUp}) {
        TypeKeys(QKeySequence(key));
    }
    EXPECT_EQ(FForm->Edit1->text(), "5z21");

    FForm->CSpinEdit1->setFocus();
    // With the old value selected, the 3 replaces it instead of joining it.
    FForm->CSpinEdit1->selectAll();
    TypeKeys(QKeySequence(Qt::Key_3));
    EXPECT_EQ(FForm->CSpinEdit1->value(), 3);
    TypeKeys(QKeySequence(Qt::Key_PageUp));
    EXPECT_EQ(FForm->CSpinEdit1->value(), 13) << "Page Up steps the box by ten";
    TypeKeys(QKeySequence(Qt::Key_Plus | Qt::KeypadModifier));
    TypeKeys(QKeySequence(Qt::Key_Q));

    EXPECT_EQ(SongPatterns, before);
    EXPECT_EQ(EditPoint, 0);
    EXPECT_EQ(FForm->TrackerKeys->Octave(), 0) << "the octave keys stayed in the boxes";
}

TEST_F(TrackerKeysTest, HeldKeyEntersOnceAndShowsItsColourWhileItSounds) {
    struct Case {
        const char* Name;
        Qt::Key Key;
        TKeyPanel* Panel;
        QColor Rest;
        QColor Pressed;
    };
    const Case cases[] = {
        {"white key C", Qt::Key_Z, FForm->Panel1, Qt::white, QColor(128, 128, 128)},
        {"black key CIS", Qt::Key_S, FForm->Panel4, Qt::black, QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        // Each case writes step 0 again, which keeps step 1 empty for the last check of the loop.
        EditPoint = 0;
        QColor colourWhileEntering;
        // The grid's model reports the change while the key is still being handled, which allows a
        // look at the panel's colour at that moment. The first report counts. The lambda refers to
        // locals of this round, so the connection is cut before they go.
        const auto connection =
            QObject::connect(FForm->StringGrid1->model(), &QAbstractItemModel::dataChanged, [&] {
                if (!colourWhileEntering.isValid()) {
                    colourWhileEntering = c.Panel->Color();
                }
            });
        TypeKeys(QKeySequence(c.Key));
        QObject::disconnect(connection);
        EXPECT_EQ(colourWhileEntering, c.Pressed) << c.Name;
        // The note sounds on after the key has been handled; the key shows it until it ends.
        EXPECT_EQ(c.Panel->Color(), c.Pressed) << c.Name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.Panel->Color() == c.Rest; }, 2000)) << c.Name;
        EXPECT_EQ(EditPoint, 1) << c.Name;

        // The repeats of a held key, and of Page Up, do nothing more.
        for (Qt::Key key : {c.Key, Qt::Key_PageUp}) {
            // The final argument marks the press as an auto-repeat, which is how a held key
            // differs from a new press.
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(FForm->StringGrid1, &repeat);
        }
        EXPECT_EQ(EditPoint, 1) << c.Name;
        EXPECT_EQ(FForm->TrackerKeys->Octave(), 0) << c.Name;
        EXPECT_EQ(SongPatterns[0][1], 255) << c.Name;
    }
}
