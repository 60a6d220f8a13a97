/*
 * Shows a message, has it announced, and hides it after ShownMs; a newer message restarts the full
 * wait.
 */
#include "EditNotice.h"

#include "Accessibility.h"

EditNotice::EditNotice(QWidget* parent) : QLabel(parent) {
    setVisible(false);
    FHide.setSingleShot(true);
    FHide.setInterval(ShownMs);
    QObject::connect(&FHide, &QTimer::timeout, this, [this] { setVisible(false); });
}

void EditNotice::Show(const QString& text) {
    setText(text);
    setVisible(true);
    AnnounceNotice(this);
    FHide.start();
}
