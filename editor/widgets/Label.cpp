/*
 * Calls adjustSize after each change of caption or font, since QLabel does not resize itself
 * outside a layout.
 */
#include "Label.h"

#include <QEvent>

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    adjustSize();
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    adjustSize();
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        adjustSize();
    }
}
