/*
 * One event filter on the form, the grid and the track buttons turns a plain Space press into
 * PlayOrStopClick. It returns true to swallow that press. Other keys, Space with a modifier and
 * Space in a number box return false and go on to their widget.
 */
#include "SpaceKey.h"

#include "HandlerGuard.h"
#include "Mainfrm.h"

#include <QApplication>
#include <QKeyEvent>

TSpaceKey::TSpaceKey(TForm1& form) : QObject(&form), FForm(form) {
    // The grid and the radio buttons use Space themselves; the form hears what the other
    // controls leave.
    FForm.installEventFilter(this);
    FForm.StringGrid1->installEventFilter(this);
    for (int i = 0; i < FForm.RadioGroup1->ItemCount(); ++i) {
        FForm.RadioGroup1->Item(i)->installEventFilter(this);
    }
}

QStringList TSpaceKey::HelpLines() {
    return {tr("Space\tPlay Song from the edit point, or stop what plays")};
}

bool TSpaceKey::InNumberBox() const {
    const QWidget* focus = QApplication::focusWidget();
    for (const QWidget* box :
         {static_cast<QWidget*>(FForm.Edit1), static_cast<QWidget*>(FForm.CSpinEdit1)}) {
        // Focus may sit on a child inside the box, so ancestry counts too.
        if (focus != nullptr && (focus == box || box->isAncestorOf(focus))) {
            return true;
        }
    }
    return false;
}

bool TSpaceKey::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || InNumberBox()) {
        return false;
    }
    // Repeats do nothing here but are still swallowed, or the focused grid or button would act on
    // them.
    if (!key->isAutoRepeat()) {
        RunHandler([this] { FForm.PlayOrStopClick(&FForm); });
    }
    return true;
}
