#pragma once
// Note entry from the computer keyboard, in the two rows that trackers use: Z S X D C V G B H N
// J M play one octave from the base note (Z the base, S a semitone above), Q 2 W 3 E R 5 T 6 Y
// 7 U the octave above it. The base starts at "C", the lowest key; Page Up and Page Down, or the
// numeric pad's + and -, move it by an octave, so that every one of the 41 keys can be reached.
// 1 enters a rest. A typed note enters what a click on its on-screen key enters, but the window
// does not wait for its sound: fast typing enters every note at once, each sounding as its key
// comes.
//
// The keys work wherever the focus is in the window except in the two number boxes, Tone Length
// and Tone Multiplier, which keep every key. Keys with Ctrl, Alt, Meta or Shift, and the
// repeats of a held key, enter nothing.

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

class TForm1;

class TTrackerKeys : public QObject {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(TTrackerKeys)

  public:
    // The base notes: "C", "c" and "c'".
    static constexpr int OctaveCount = 3;
    // What KeyNote gives for a key that is not in the layout.
    static constexpr int NoKey = -1;

    // Watches the key presses that reach form's controls.
    explicit TTrackerKeys(TForm1& form);

    // 0 while the base is "C", up to OctaveCount - 1.
    int Octave() const { return FOctave; }

    // The note index that key (a Qt::Key) enters with the base at octave: 0 for the rest key,
    // 1..41 for a note, NoKey for a key outside the layout or a note above the keyboard.
    static int KeyNote(int key, int octave);

    // The computer key that enters note (1..41) at octave, as its key cap shows it ("Z", "2");
    // empty for a note that no key reaches there.
    static QString KeyLetter(int note, int octave);

    // The layout for the help, one line a group of keys: the keys, a tab, what they do.
    static QStringList HelpLines();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // True when the key was one of the layout's (entered, moved the octave, or a repeat).
    bool HandleKey(int key, bool keypad, bool repeat);
    bool InNumberBox(const QWidget* widget) const;
    // Puts the letters of the current octave on the on-screen keys.
    void ShowKeyLetters();

    TForm1& FForm;
    int FOctave = 0;
};
