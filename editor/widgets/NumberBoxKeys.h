#pragma once
// The number boxes, Tone Length and Tone Multiplier, keep their own keys: while one has the
// focus, a key that is also a shortcut of the window's editing commands (arrows with Ctrl,
// Delete, Insert, Backspace, Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V ...) goes to the box and does what it
// does there, instead of editing the song.

#include <QAction>
#include <QList>
#include <QObject>
#include <QWidget>

class TNumberBoxKeys : public QObject {
  public:
    // Watches boxes (and the line edits inside them) for the shortcuts of actions.
    TNumberBoxKeys(const QList<QWidget*>& boxes, QList<QAction*> actions, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QList<QAction*> FActions;
};
