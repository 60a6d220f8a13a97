/*
 * Builds the on-screen keyboard from one table and turns clicks on its keys into entered notes.
 * The table's order is the note order: creation, lookup by note, focus moves and the click
 * handlers' constants are derived from it, so moving a row changes which note a key enters.
 * CreateKeyboard stores the new widgets in the form's members and wires their callbacks; until it
 * has run, Key returns null. Mouse presses just recolour a key, while a click goes on to
 * EnterNote.
 */
#include "Mainfrm.h"

#include "HandlerGuard.h"

#include <algorithm>
#include <iterator>

namespace {

// Holds pointers to members instead of widgets, so the table can be a compile-time constant
// although the keys are created later. They are applied to a form with this->*. Left is in pixels
// of the form.
struct TKeyInfo {
    TKeyPanel* TForm1::*Panel;
    void (TForm1::*Click)(QObject*);
    int Left;
    // White keys carry a label with their name; black keys have none.
    TLabel* TForm1::*Label;
};

// The keys in note-index order, from index 1.
constexpr TKeyInfo Keys[] = {
    {&TForm1::Panel1, &TForm1::Panel1Click, 80, &TForm1::Label1},
    {&TForm1::Panel4, &TForm1::Panel4Click, 107, nullptr},
    {&TForm1::Panel2, &TForm1::Panel2Click, 120, &TForm1::Label2},
    {&TForm1::Panel5, &TForm1::Panel5Click, 147, nullptr},
    {&TForm1::Panel3, &TForm1::Panel3Click, 160, &TForm1::Label3},
    {&TForm1::Panel6, &TForm1::Panel6Click, 200, &TForm1::Label4},
    {&TForm1::Panel9, &TForm1::Panel9Click, 227, nullptr},
    {&TForm1::Panel7, &TForm1::Panel7Click, 240, &TForm1::Label5},
    {&TForm1::Panel10, &TForm1::Panel10Click, 267, nullptr},
    {&TForm1::Panel8, &TForm1::Panel8Click, 280, &TForm1::Label6},
    {&TForm1::Panel14, &TForm1::Panel14Click, 307, nullptr},
    {&TForm1::Panel11, &TForm1::Panel11Click, 320, &TForm1::Label7},
    {&TForm1::Panel12, &TForm1::Panel12Click, 360, &TForm1::c},
    {&TForm1::Panel15, &TForm1::Panel15Click, 387, nullptr},
    {&TForm1::Panel13, &TForm1::Panel13Click, 400, &TForm1::Label8},
    {&TForm1::Panel19, &TForm1::Panel19Click, 427, nullptr},
    {&TForm1::Panel16, &TForm1::Panel16Click, 440, &TForm1::Label9},
    {&TForm1::Panel17, &TForm1::Panel17Click, 480, &TForm1::Label10},
    {&TForm1::Panel20, &TForm1::Panel20Click, 507, nullptr},
    {&TForm1::Panel18, &TForm1::Panel18Click, 520, &TForm1::Label11},
    {&TForm1::Panel24, &TForm1::Panel24Click, 547, nullptr},
    {&TForm1::Panel21, &TForm1::Panel21Click, 560, &TForm1::Label12},
    {&TForm1::Panel25, &TForm1::Panel25Click, 587, nullptr},
    {&TForm1::Panel22, &TForm1::Panel22Click, 600, &TForm1::Label13},
    {&TForm1::Panel23, &TForm1::Panel23Click, 640, &TForm1::Label14},
    {&TForm1::Panel29, &TForm1::Panel29Click, 667, nullptr},
    {&TForm1::Panel26, &TForm1::Panel26Click, 680, &TForm1::Label15},
    {&TForm1::Panel30, &TForm1::Panel30Click, 707, nullptr},
    {&TForm1::Panel27, &TForm1::Panel27Click, 720, &TForm1::Label16},
    {&TForm1::Panel28, &TForm1::Panel28Click, 760, &TForm1::Label17},
    {&TForm1::Panel34, &TForm1::Panel34Click, 787, nullptr},
    {&TForm1::Panel31, &TForm1::Panel31Click, 800, &TForm1::Label18},
    {&TForm1::Panel35, &TForm1::Panel35Click, 827, nullptr},
    {&TForm1::Panel32, &TForm1::Panel32Click, 840, &TForm1::Label19},
    {&TForm1::Panel39, &TForm1::Panel39Click, 867, nullptr},
    {&TForm1::Panel33, &TForm1::Panel33Click, 880, &TForm1::Label20},
    {&TForm1::Panel36, &TForm1::Panel36Click, 920, &TForm1::Label21},
    {&TForm1::Panel40, &TForm1::Panel40Click, 947, nullptr},
    {&TForm1::Panel37, &TForm1::Panel37Click, 960, &TForm1::Label22},
    {&TForm1::Panel41, &TForm1::Panel41Click, 987, nullptr},
    {&TForm1::Panel38, &TForm1::Panel38Click, 1000, &TForm1::Label23},
};

// White keys start 40 pixels apart but are 41 wide, so neighbours share one pixel column: the key
// at 80 covers 80 to 120 and the next starts at 120. Black keys share the top edge and are
// shorter, which leaves the lower part of the white keys free to click.
constexpr int KeyTop = 344;
const QSize WhiteKeySize(41, 217);
const QSize BlackKeySize(25, 129);
// Relative to the key, because the label is the key's child.
const QPoint KeyLabelAt(14, 191);

const QColor clWhite(255, 255, 255);
const QColor clGray(128, 128, 128);
const QColor clBlack(0, 0, 0);
const QColor clBlue(0, 0, 255);

// The callbacks pass a plain QObject, so the cast checks that it is a key; a null or different
// sender is ignored.
void SetKeyColor(QObject* Sender, const QColor& color) {
    if (auto* key = dynamic_cast<TKeyPanel*>(Sender)) {
        key->SetColor(color);
    }
}

} // namespace

// Creates the keys in table order. It has to run before SetTabOrder, which reaches the keys
// through Key.
void TForm1::CreateKeyboard() {
    const QFont labelFont(QStringLiteral("MS Sans Serif"), 12, QFont::Bold);
    // A new child widget is placed above its earlier siblings, so a black key raised inside the
    // loop would be covered again by the white key created next. The black keys are therefore
    // collected and raised at the end.
    std::vector<TKeyPanel*> blackKeys;
    for (std::size_t k = 0; k < std::size(Keys); ++k) {
        const TKeyInfo& info = Keys[k];
        auto* key = new TKeyPanel(this);
        this->*info.Panel = key;
        // The label pointer doubles as the colour flag: giving a black key a label in the table
        // would also change its size, colours and mouse handlers.
        const bool white = info.Label != nullptr;
        key->setGeometry(QRect(QPoint(info.Left, KeyTop), white ? WhiteKeySize : BlackKeySize));
        key->SetColor(white ? clWhite : clBlack);
        // k counts from 0 and notes from 1, so Panel1 at k = 0 takes name 1. Black keys get a name
        // here too, which matters because they show no label.
        key->setAccessibleName(QString::fromUtf8(NoteNames[k + 1].data(),
                                                 static_cast<qsizetype>(NoteNames[k + 1].size())));
        // Tab stops at one key of the keyboard, the last one the arrows moved to; the others
        // are reached from it with the arrow keys.
        key->setFocusPolicy(k == 0 ? Qt::TabFocus : Qt::NoFocus);
        key->OnStep = [this](TKeyPanel* Sender, int step) { StepKeyFocus(Sender, step); };
        if (white) {
            auto* label =
                new TLabel(QString::fromUtf8(NoteNames[k + 1].data(),
                                             static_cast<qsizetype>(NoteNames[k + 1].size())),
                           key);
            label->setFont(labelFont);
            label->move(KeyLabelAt);
            // A click on the name is a click on its key.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            this->*info.Label = label;
        } else {
            blackKeys.push_back(key);
        }
        // One pair of handlers serves a whole colour; the names come from the first key of that
        // colour. The pointers are captured by value below because these locals end with the loop
        // pass, long before a key is pressed.
        const auto down = white ? &TForm1::Panel1MouseDown : &TForm1::Panel4MouseDown;
        const auto up = white ? &TForm1::Panel1MouseUp : &TForm1::Panel4MouseUp;
        key->OnMouseDown = [this, down](QObject* Sender, Qt::MouseButton Button,
                                        Qt::KeyboardModifiers Shift, int X, int Y) {
            RunHandler([&] { (this->*down)(Sender, Button, Shift, X, Y); });
        };
        key->OnMouseUp = [this, up](QObject* Sender, Qt::MouseButton Button,
                                    Qt::KeyboardModifiers Shift, int X, int Y) {
            RunHandler([&] { (this->*up)(Sender, Button, Shift, X, Y); });
        };
        // Copies the handler's pointer out of the table row, so the callback does not hold the
        // loop's reference.
        key->OnClick = [this, click = info.Click](QObject* Sender) {
            RunHandler([&] { (this->*click)(Sender); });
        };
    }
    // Black keys lie above the white keys they overlap.
    for (TKeyPanel* key : blackKeys) {
        key->raise();
    }
}

void TForm1::Panel1MouseDown(QObject* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    SetKeyColor(Sender, clGray);
}

// The release colours here and in Panel4MouseUp must equal the resting colours set in
// CreateKeyboard, or a key would look different after its first press.
void TForm1::Panel1MouseUp(QObject* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    SetKeyColor(Sender, clWhite);
}

void TForm1::Panel4MouseDown(QObject* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    SetKeyColor(Sender, clBlue);
}

void TForm1::Panel4MouseUp(QObject* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    SetKeyColor(Sender, clBlack);
}

// Finds the key's note index by a search, then clamps the target to the keyboard. From note 35 a
// step of 12 gives 47, which becomes 41; from note 1 a step of -1 gives 0, which becomes 1 again.
void TForm1::StepKeyFocus(TKeyPanel* from, int step) {
    int at = 0;
    for (int i = 1; i <= static_cast<int>(std::size(Keys)); ++i) {
        if (Key(i) == from) {
            at = i;
        }
    }
    const int to = std::clamp(at + step, 1, static_cast<int>(std::size(Keys)));
    // Covers a key that is not in the table and a move past either end. Without the second test
    // the code below would end by taking the Tab stop away from the very key that has the focus.
    if (at == 0 || to == at) {
        return;
    }
    TKeyPanel* next = Key(to);
    // The new key gains its Tab stop before the old one loses it, so Tab can still reach the
    // keyboard at any point of the move.
    next->setFocusPolicy(Qt::TabFocus);
    next->setFocus(Qt::TabFocusReason);
    from->setFocusPolicy(Qt::NoFocus);
}

// i must be from 1 to 41 and is not checked; a rest, note 0, has no key.
TKeyPanel* TForm1::Key(int i) const {
    return this->*Keys[static_cast<std::size_t>(i - 1)].Panel;
}

namespace {

// The note index of a key, its place in the keyboard, worked out while compiling: each key's
// click handler holds its index as a constant, and nothing is searched when a key is clicked.
consteval std::uint8_t NoteOf(TKeyPanel* TForm1::*panel) {
    // Panel numbers are not note numbers: Panel4 stands at k = 1 and gives note 2, Panel2 at k = 2
    // gives note 3.
    for (std::size_t k = 0; k < std::size(Keys); ++k) {
        if (Keys[k].Panel == panel) {
            return static_cast<std::uint8_t>(k + 1);
        }
    }
    // Reaching a throw during compile-time evaluation is an error, so a click handler whose panel
    // is absent from the table does not build.
    throw "not a key of the keyboard";
}

} // namespace

// Each key's click enters the note of its place, by the name that the note table gives it.
#define QMV_KEY_CLICK(N)                                                                           \
    void TForm1::Panel##N##Click(QObject*) {                                                       \
        constexpr std::uint8_t note = NoteOf(&TForm1::Panel##N);                                   \
        EnterNote(note);                                                                           \
    }

// QMV_KEY_CLICK(4) defines Panel4Click, which enters note 2. The sender is ignored, so calling a
// handler directly enters the same note as a click. A key added to the table needs its line here
// as well.
QMV_KEY_CLICK(1)
QMV_KEY_CLICK(2)
QMV_KEY_CLICK(3)
QMV_KEY_CLICK(4)
QMV_KEY_CLICK(5)
QMV_KEY_CLICK(6)
QMV_KEY_CLICK(7)
QMV_KEY_CLICK(8)
QMV_KEY_CLICK(9)
QMV_KEY_CLICK(10)
QMV_KEY_CLICK(11)
QMV_KEY_CLICK(12)
QMV_KEY_CLICK(13)
QMV_KEY_CLICK(14)
QMV_KEY_CLICK(15)
QMV_KEY_CLICK(16)
QMV_KEY_CLICK(17)
QMV_KEY_CLICK(18)
QMV_KEY_CLICK(19)
QMV_KEY_CLICK(20)
QMV_KEY_CLICK(21)
QMV_KEY_CLICK(22)
QMV_KEY_CLICK(23)
QMV_KEY_CLICK(24)
QMV_KEY_CLICK(25)
QMV_KEY_CLICK(26)
QMV_KEY_CLICK(27)
QMV_KEY_CLICK(28)
QMV_KEY_CLICK(29)
QMV_KEY_CLICK(30)
QMV_KEY_CLICK(31)
QMV_KEY_CLICK(32)
QMV_KEY_CLICK(33)
QMV_KEY_CLICK(34)
QMV_KEY_CLICK(35)
QMV_KEY_CLICK(36)
QMV_KEY_CLICK(37)
QMV_KEY_CLICK(38)
QMV_KEY_CLICK(39)
QMV_KEY_CLICK(40)
QMV_KEY_CLICK(41)

#undef QMV_KEY_CLICK
