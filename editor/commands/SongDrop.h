#pragma once
// Dropping a ".snd" file on the window loads it as Load From File does (the question of unsaved
// changes first, one step of undo, the same error box for a damaged file), just after the drop,
// over the boxes that take dropped text too. Anything else
// dropped is refused, so the pointer shows that it cannot be dropped, except text that a box
// takes.

#include <QObject>
#include <QString>

class QMimeData;
class TForm1;

class TSongDrop : public QObject {
  public:
    // Makes window take drops for form.
    TSongDrop(QWidget& window, TForm1& form);

    // The song file that data carries: one local file whose name ends ".snd" (in any case);
    // empty otherwise.
    static QString SongFileOf(const QMimeData* data);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& FWindow;
    TForm1& FForm;
};
