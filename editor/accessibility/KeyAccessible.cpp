#include "KeyAccessible.h"

#include "KeyPanel.h"

TKeyAccessible::TKeyAccessible(TKeyPanel* key) : QAccessibleWidget(key, QAccessible::Button) {}

QAccessible::State TKeyAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Each key can be reached with the arrow keys from the one that Tab stops at.
    state.focusable = true;
    return state;
}

QStringList TKeyAccessible::actionNames() const {
    return {QAccessibleActionInterface::pressAction()};
}

void TKeyAccessible::doAction(const QString& actionName) {
    if (actionName == QAccessibleActionInterface::pressAction()) {
        static_cast<TKeyPanel*>(widget())->Press();
    }
}

QStringList TKeyAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == QAccessibleActionInterface::pressAction()) {
        return {QStringLiteral("Space")};
    }
    return {};
}
