#include "TrackerKeys.h"

#include "Mainfrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>
#include <array>

namespace {

constexpr int OctaveSteps = 12;

// The semitone above the base note of each key, rising from left to right on both rows.
constexpr std::array<std::pair<int, int>, 24> Layout = {{
    {Qt::Key_Z, 0},  {Qt::Key_S, 1},  {Qt::Key_X, 2},  {Qt::Key_D, 3},  {Qt::Key_C, 4},
    {Qt::Key_V, 5},  {Qt::Key_G, 6},  {Qt::Key_B, 7},  {Qt::Key_H, 8},  {Qt::Key_N, 9},
    {Qt::Key_J, 10}, {Qt::Key_M, 11}, {Qt::Key_Q, 12}, {Qt::Key_2, 13}, {Qt::Key_W, 14},
    {Qt::Key_3, 15}, {Qt::Key_E, 16}, {Qt::Key_R, 17}, {Qt::Key_5, 18}, {Qt::Key_T, 19},
    {Qt::Key_6, 20}, {Qt::Key_Y, 21}, {Qt::Key_7, 22}, {Qt::Key_U, 23},
}};

} // namespace

TTrackerKeys::TTrackerKeys(TForm1& form) : QObject(&form), FForm(form) {
    // The grid takes every key typed into it; the other controls pass the keys they do not use
    // on to the form.
    FForm.installEventFilter(this);
    FForm.StringGrid1->installEventFilter(this);
    ShowKeyLetters();
}

QString TTrackerKeys::KeyLetter(int note, int octave) {
    for (const auto& [key, semitone] : Layout) {
        if (KeyNote(key, octave) == note) {
            return QKeySequence(key).toString();
        }
    }
    return {};
}

void TTrackerKeys::ShowKeyLetters() {
    for (int note = 1; note < NoteCount; ++note) {
        FForm.Key(note)->SetKeyText(KeyLetter(note, FOctave));
    }
}

int TTrackerKeys::KeyNote(int key, int octave) {
    if (key == Qt::Key_1) {
        return RestStep;
    }
    const auto* entry = std::find_if(Layout.begin(), Layout.end(),
                                     [key](const auto& place) { return place.first == key; });
    if (entry == Layout.end()) {
        return NoKey;
    }
    const int note = 1 + octave * OctaveSteps + entry->second;
    return note < NoteCount ? note : NoKey;
}

QStringList TTrackerKeys::HelpLines() {
    return {
        tr("Z S X D C V G B H N J M\tenter the notes of the base octave, from Z "
           "(\"C\" at start) up by semitones"),
        tr("Q 2 W 3 E R 5 T 6 Y 7 U\tenter the notes of the octave above"),
        tr("1\tenter a rest, as \"Pause\""),
        tr("Page Up, Page Down (or + and - on the numeric pad)\tmove the base octave "
           "up or down (\"C\", \"c\", \"c'\")"),
    };
}

bool TTrackerKeys::InNumberBox(const QWidget* widget) const {
    for (const QWidget* box :
         {static_cast<QWidget*>(FForm.Edit1), static_cast<QWidget*>(FForm.CSpinEdit1)}) {
        if (widget != nullptr && (widget == box || box->isAncestorOf(widget))) {
            return true;
        }
    }
    return false;
}

bool TTrackerKeys::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    // A number box keeps its keys, also those it passes on to the form.
    if (InNumberBox(QApplication::focusWidget())) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    return HandleKey(key->key(), modifiers.testFlag(Qt::KeypadModifier), key->isAutoRepeat());
}

bool TTrackerKeys::HandleKey(int key, bool keypad, bool repeat) {
    int octaveMove = 0;
    if (key == Qt::Key_PageUp || (keypad && key == Qt::Key_Plus)) {
        octaveMove = 1;
    } else if (key == Qt::Key_PageDown || (keypad && key == Qt::Key_Minus)) {
        octaveMove = -1;
    }
    if (octaveMove != 0) {
        if (!repeat) {
            FOctave = std::clamp(FOctave + octaveMove, 0, OctaveCount - 1);
            ShowKeyLetters();
        }
        return true;
    }
    // The numeric pad's digits are not part of the layout.
    if (keypad) {
        return false;
    }
    // A key of the layout that names no note still belongs to it: it must not reach the grid.
    const bool inLayout = key == Qt::Key_1 || KeyNote(key, 0) != NoKey;
    if (!inLayout) {
        return false;
    }
    if (repeat) {
        return true;
    }
    const int note = KeyNote(key, FOctave);
    if (note == RestStep) {
        FForm.Button1->click();
    } else if (note != NoKey) {
        FForm.EnterNoteAtOnce(static_cast<std::uint8_t>(note));
    }
    return true;
}
