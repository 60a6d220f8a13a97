#pragma once
// Space, the players' key: it starts Play Song from the edit point when nothing plays and stops
// whatever plays (a song or a track preview). It works in the grid, on the track choice and
// wherever the form gets the keys its controls leave; Tone Length and Tone Multiplier keep it
// for their text, and a push button with the focus keeps it to be pressed from the keyboard.
// A held key starts or stops once.

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

class TForm1;

class TSpaceKey : public QObject {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(TSpaceKey)

  public:
    // Watches the key presses that reach form's grid, track choice and the form itself.
    explicit TSpaceKey(TForm1& form);

    // The key for the help: the key, a tab, what it does.
    static QStringList HelpLines();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool InNumberBox() const;

    TForm1& FForm;
};
