#pragma once
// One key of the on-screen keyboard: a rectangle filled with its own colour and outlined in
// black. Its events follow the order of a press with the mouse: OnMouseDown on every button
// press; on the release, OnClick first (left button only, pressed on this key and released inside
// it), then OnMouseUp wherever the pointer is.
//
// A key takes the focus from Tab only (a click leaves the focus where it is), shows it with a
// frame, and presses itself on Space and Enter; the arrow keys ask OnStep for the neighbour to
// move to. For a screen reader it is a button named by its note and described by its computer
// key (KeyAccessible.h).

#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class TKeyPanel : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TKeyPanel)

  public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit TKeyPanel(QWidget* parent);

    QColor Color() const { return FColor; }
    // Paints the new colour before it returns, so that the colour is on screen even when the
    // caller goes on to block the thread (a synchronous preview does).
    void SetColor(const QColor& color);

    // The computer key that enters this key's note, drawn small near its lower end; empty for
    // none.
    QString KeyText() const { return FKeyText; }
    void SetKeyText(const QString& text);

    // A press from the computer keyboard: the events of a left click inside the key, in their
    // order, so it enters the same note and shows the same colours.
    void Press();
    // Shows the key pressed for holdMs, as a press shows it, without clicking it: OnMouseDown
    // now, OnMouseUp later, for a note that sounds on while the window goes on. A flash
    // meanwhile starts the time again.
    void Flash(int holdMs);

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    // An arrow key on the focused key: -1 towards the lower notes, +1 towards the higher ones;
    // Home and End ask for the ends with -100 and +100.
    std::function<void(TKeyPanel* Sender, int step)> OnStep;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QColor FColor = Qt::white;
    QString FKeyText;
    // A left press began on this key; only then does a release inside it count as a click.
    bool FClicked = false;
    // Releases a key that Flash shows pressed.
    QTimer* FRelease = nullptr;
};
