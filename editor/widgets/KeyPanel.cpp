/*
 * Paints one key and turns mouse, keyboard and timed input into the same callbacks. Real mouse
 * events pass on their own button, modifiers and position, while Press and Flash make up a plain
 * left button at the key's centre. A callback that is not set is skipped. Color, key text and
 * focus affect only the painting.
 */
#include "KeyPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

TKeyPanel::TKeyPanel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    // Qt then skips erasing the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FRelease = new QTimer(this);
    FRelease->setSingleShot(true);
    connect(FRelease, &QTimer::timeout, this, [this] {
        const QPoint at = rect().center();
        if (OnMouseUp) {
            OnMouseUp(this, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
        }
    });
}

void TKeyPanel::SetColor(const QColor& color) {
    FColor = color;
    repaint();
}

void TKeyPanel::SetKeyText(const QString& text) {
    if (text == FKeyText) {
        return;
    }
    FKeyText = text;
    setAccessibleDescription(text.isEmpty() ? QString() : tr("key %1").arg(text));
    update();
}

void TKeyPanel::Press() {
    // Press sends its own OnMouseUp, so a release still pending from Flash is cancelled; it would
    // otherwise arrive as a second one.
    FRelease->stop();
    const QPoint at = rect().center();
    if (OnMouseDown) {
        OnMouseDown(this, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
    }
    if (OnClick) {
        OnClick(this);
    }
    if (OnMouseUp) {
        OnMouseUp(this, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
    }
}

void TKeyPanel::Flash(int holdMs) {
    const QPoint at = rect().center();
    if (OnMouseDown) {
        OnMouseDown(this, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
    }
    // Starting a running timer restarts it: flashes of 300 ms at 0 and at 100 release once, at
    // 400. A zero or negative hold becomes 1 ms, so that the release still comes.
    FRelease->start(std::max(holdMs, 1));
}

void TKeyPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FColor);
    // Neighbouring white keys overlap by one pixel, so their outlines merge into one line.
    painter.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, so the
    // rectangle is one smaller to stay inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        // Inside the outline, in the colour that stands out from the key's own.
        painter.setPen(QPen(FColor.lightness() > 127 ? palette().color(QPalette::Highlight)
                                                     : QColor(Qt::white),
                            2, Qt::DotLine));
        painter.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
    }
    if (FKeyText.isEmpty()) {
        return;
    }
    // On a white key the letter stands just below the black keys, clear of the key's name
    // label; on a black key at its lower end.
    constexpr int letterHeight = 16;
    constexpr int belowBlackKeys = 132;
    // A key must be over 148 pixels high to have the text at 132; one of 90 has it at 70, which
    // leaves 4 pixels below.
    const bool tall = height() > belowBlackKeys + letterHeight;
    const QRect area(0, tall ? belowBlackKeys : height() - letterHeight - 4, width(), letterHeight);
    QFont small = font();
    small.setPointSize(7);
    painter.setFont(small);
    painter.setPen(FColor.lightness() > 127 ? Qt::black : Qt::white);
    painter.drawText(area, Qt::AlignCenter, FKeyText);
}

void TKeyPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FClicked = true;
    }
    const QPoint at = event->position().toPoint();
    if (OnMouseDown) {
        OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
    }
}

void TKeyPanel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Dragging off the key before the release gives no click, yet OnMouseUp still follows, so
        // a pressed look can be undone.
        const bool click = FClicked && rect().contains(at);
        FClicked = false;
        if (click && OnClick) {
            OnClick(this);
        }
    }
    if (OnMouseUp) {
        OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
    }
}

void TKeyPanel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is dropped so that the keypad's Enter and arrows work like the main ones;
    // other modifiers go to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key presses once; its repeats are swallowed here.
        if (!event->isAutoRepeat()) {
            Press();
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (OnStep) {
            OnStep(this, key == Qt::Key_Home                          ? -100
                         : key == Qt::Key_End                         ? 100
                         : key == Qt::Key_Left || key == Qt::Key_Down ? -1
                                                                      : 1);
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TKeyPanel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus frame exists only in paintEvent, so gaining or losing focus needs a repaint.
    update();
}

void TKeyPanel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
