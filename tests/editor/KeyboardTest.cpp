/*
 * Checks the form's on-screen keyboard against one table of 41 keys, ordered from the lowest to
 * the highest. Three tests walk that table: two compare the panels' geometry, looks, labels and
 * stacking, and the last clicks the keys and follows each note into the tone generator, the song
 * and the grid. A null label marks a black key and selects the expectations for it. The clicking
 * test depends on the table's order, because each click fills the step after the one before.
 */
#include "EditorTestSupport.h"

#include <QSignalSpy>

namespace {

// Panel and Label are pointers to members, so the table can name widgets before a form exists; a
// test turns them into widgets with FForm->*.
struct KeyCase {
    // Counts from 1 and is also the value a click on the key stores in the song.
    int Index;
    const char* Name;
    TKeyPanel* TForm1::*Panel;
    int Left;
    TLabel* TForm1::*Label; // white keys only
    std::int16_t Frequency;
};

// White keys stand 40 apart and are 41 wide, so neighbours share a column of pixels. A black key
// starts 13 left of the next white one: CIS at 107 is 120 - 13 and reaches to 131, over both C (80
// to 120) and D (120 to 160).
const KeyCase Keys[] = {
    {1, "C", &TForm1::Panel1, 80, &TForm1::Label1, 262},
    {2, "CIS", &TForm1::Panel4, 107, nullptr, 277},
    {3, "D", &TForm1::Panel2, 120, &TForm1::Label2, 294},
    {4, "DIS", &TForm1::Panel5, 147, nullptr, 311},
    {5, "E", &TForm1::Panel3, 160, &TForm1::Label3, 330},
    {6, "F", &TForm1::Panel6, 200, &TForm1::Label4, 349},
    {7, "FIS", &TForm1::Panel9, 227, nullptr, 370},
    {8, "G", &TForm1::Panel7, 240, &TForm1::Label5, 392},
    {9, "GIS", &TForm1::Panel10, 267, nullptr, 415},
    {10, "A", &TForm1::Panel8, 280, &TForm1::Label6, 440},
    {11, "AIS", &TForm1::Panel14, 307, nullptr, 466},
    {12, "H", &TForm1::Panel11, 320, &TForm1::Label7, 494},
    {13, "c", &TForm1::Panel12, 360, &TForm1::c, 523},
    {14, "cis", &TForm1::Panel15, 387, nullptr, 554},
    {15, "d", &TForm1::Panel13, 400, &TForm1::Label8, 587},
    {16, "dis", &TForm1::Panel19, 427, nullptr, 622},
    {17, "e", &TForm1::Panel16, 440, &TForm1::Label9, 659},
    {18, "f", &TForm1::Panel17, 480, &TForm1::Label10, 698},
    {19, "fis", &TForm1::Panel20, 507, nullptr, 740},
    {20, "g", &TForm1::Panel18, 520, &TForm1::Label11, 784},
    {21, "gis", &TForm1::Panel24, 547, nullptr, 831},
    {22, "a", &TForm1::Panel21, 560, &TForm1::Label12, 880},
    {23, "ais", &TForm1::Panel25, 587, nullptr, 932},
    {24, "h", &TForm1::Panel22, 600, &TForm1::Label13, 988},
    {25, "c'", &TForm1::Panel23, 640, &TForm1::Label14, 1047},
    {26, "cis'", &TForm1::Panel29, 667, nullptr, 1109},
    {27, "d'", &TForm1::Panel26, 680, &TForm1::Label15, 1175},
    {28, "dis'", &TForm1::Panel30, 707, nullptr, 1245},
    {29, "e'", &TForm1::Panel27, 720, &TForm1::Label16, 1319},
    {30, "f'", &TForm1::Panel28, 760, &TForm1::Label17, 1397},
    {31, "fis'", &TForm1::Panel34, 787, nullptr, 1480},
    {32, "g'", &TForm1::Panel31, 800, &TForm1::Label18, 1568},
    {33, "gis'", &TForm1::Panel35, 827, nullptr, 1661},
    {34, "a'", &TForm1::Panel32, 840, &TForm1::Label19, 1760},
    {35, "ais'", &TForm1::Panel39, 867, nullptr, 1865},
    {36, "h'", &TForm1::Panel33, 880, &TForm1::Label20, 1976},
    {37, "c''", &TForm1::Panel36, 920, &TForm1::Label21, 2093},
    {38, "cis''", &TForm1::Panel40, 947, nullptr, 2217},
    {39, "d''", &TForm1::Panel37, 960, &TForm1::Label22, 2349},
    {40, "dis''", &TForm1::Panel41, 987, nullptr, 2489},
    {41, "e''", &TForm1::Panel38, 1000, &TForm1::Label23, 2637},
};

} // namespace

TEST_F(EditorTest, EveryKeyHasItsPlaceColourAndName) {
    for (const KeyCase& key : Keys) {
        TKeyPanel* panel = FForm->*key.Panel;
        ASSERT_NE(panel, nullptr) << key.Name;
        const bool white = key.Label != nullptr;
        EXPECT_EQ(panel->geometry(), QRect(key.Left, 344, white ? 41 : 25, white ? 217 : 129))
            << key.Name;
        EXPECT_EQ(panel->Color(), white ? QColor(Qt::white) : QColor(Qt::black)) << key.Name;
        // Tab stops at one key (the lowest at the start); a click takes no focus.
        EXPECT_EQ(panel->focusPolicy(), panel == FForm->Key(1) ? Qt::TabFocus : Qt::NoFocus)
            << key.Name;
        if (!white) {
            continue;
        }
        TLabel* label = FForm->*key.Label;
        ASSERT_NE(label, nullptr) << key.Name;
        EXPECT_EQ(label->parentWidget(), panel) << key.Name;
        EXPECT_EQ(label->text(), key.Name);
        EXPECT_EQ(label->pos(), QPoint(14, 191)) << key.Name;
        EXPECT_TRUE(label->font().bold()) << key.Name;
        EXPECT_EQ(label->font().pointSize(), 12) << key.Name;
        EXPECT_EQ(label->font().family(), "MS Sans Serif") << key.Name;
        // The name is part of its key: a click on it reaches the key.
        EXPECT_EQ(FForm->childAt(panel->geometry().topLeft() + label->geometry().center()), panel)
            << key.Name;
    }
}

TEST_F(EditorTest, BlackKeysLieAboveTheWhiteKeys) {
    std::vector<TKeyPanel*> whites;
    for (const KeyCase& key : Keys) {
        if (key.Label != nullptr) {
            whites.push_back(FForm->*key.Panel);
        }
    }
    for (const KeyCase& key : Keys) {
        TKeyPanel* panel = FForm->*key.Panel;
        if (key.Label != nullptr) {
            // A point 200 down is below the black keys, which end after 129, so the white key
            // itself has to answer here.
            EXPECT_EQ(FForm->childAt(panel->geometry().topLeft() + QPoint(20, 200)), panel)
                << key.Name;
            continue;
        }
        // Both halves of the black key cover a white key, and the black key is the one shown.
        for (const QPoint& at : {panel->geometry().topLeft() + QPoint(2, 60),
                                 panel->geometry().topRight() + QPoint(-2, 60)}) {
            // For CIS the two points are x = 109, inside C, and x = 129, inside D, both 60 down.
            // Without this check a black key standing beside the white ones would pass the next
            // one too.
            const bool overWhite = std::any_of(whites.begin(), whites.end(), [&](TKeyPanel* white) {
                return white->geometry().contains(at);
            });
            EXPECT_TRUE(overWhite) << key.Name;
            EXPECT_EQ(FForm->childAt(at), panel) << key.Name << " is covered";
        }
    }
}

TEST_F(EditorTest, EveryKeyEntersItsNoteAtItsFrequency) {
    for (const KeyCase& key : Keys) {
        TKeyPanel* panel = FForm->*key.Panel;
        ClickKey(panel);
        EXPECT_EQ(FForm->ToneGen1->Frequency(), key.Frequency) << key.Name;
        // The clicks add up in one song: key 5 is the fifth click and lands in SongPatterns[0][4]
        // as 5. A key that entered nothing, or two steps, would shift the checks after it.
        EXPECT_EQ(SongPatterns[0][key.Index - 1], key.Index) << key.Name;
        EXPECT_EQ(Cell(key.Index, 1), key.Name);
        EXPECT_EQ(EditPoint, key.Index) << key.Name;
    }
}
