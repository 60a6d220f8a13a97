/*
 * Filters ShortcutOverride, which Qt sends to the focused widget before it triggers a shortcut,
 * and claims the keys that belong to the given actions.
 */
#include "NumberBoxKeys.h"

#include <QKeyEvent>
#include <QLineEdit>

TNumberBoxKeys::TNumberBoxKeys(const QList<QWidget*>& boxes, QList<QAction*> actions,
                               QObject* parent)
    : QObject(parent), FActions(std::move(actions)) {
    for (QWidget* box : boxes) {
        box->installEventFilter(this);
        // A box's inner line edit receives events of its own, which a filter on the box alone
        // would miss.
        for (QLineEdit* edit : box->findChildren<QLineEdit*>()) {
            edit->installEventFilter(this);
        }
    }
}

bool TNumberBoxKeys::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence typed(key->keyCombination());
    for (const QAction* action : FActions) {
        // Shortcuts are read at each key, so later changes to them count.
        for (const QKeySequence& shortcut : action->shortcuts()) {
            if (shortcut == typed) {
                // Accepted, the override sends the key to the box as an ordinary key press.
                event->accept();
                return true;
            }
        }
    }
    return false;
}
