#include "RadioGroup.h"

#include <QEvent>
#include <QMouseEvent>

TRadioGroup::TRadioGroup(const QStringList& items, QWidget* parent) : QGroupBox(parent) {
    for (const QString& caption : items) {
        auto* button = new QRadioButton(caption, this);
        FButtons.addButton(button, static_cast<int>(FItems.size()));
        FItems.push_back(button);
        button->installEventFilter(this);
    }
    ArrangeButtons();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < ItemCount()) {
        Item(index)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    FButtons.setExclusive(false);
    for (QRadioButton* button : FItems) {
        button->setChecked(false);
    }
    FButtons.setExclusive(true);
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && OnItemDoubleClick) {
        for (int i = 0; i < ItemCount(); ++i) {
            if (watched == Item(i)) {
                // The first click of the two has selected it already.
                Item(i)->setChecked(true);
                OnItemDoubleClick(i);
                return true;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

// The items share the height inside the frame evenly, one row each; a group 105 pixels high
// gives rows of 24, level with the rows of a grid beside it.
void TRadioGroup::ArrangeButtons() {
    if (FItems.empty()) {
        return;
    }
    const int bottom = 9;
    const int left = 8;
    const int rowHeight = (height() - bottom) / ItemCount();
    for (int i = 0; i < ItemCount(); ++i) {
        Item(i)->setGeometry(left, i * rowHeight, width() - left - 2, rowHeight);
    }
}
