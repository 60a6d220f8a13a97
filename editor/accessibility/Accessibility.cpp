/*
 * Registers a factory with Qt that picks an accessible interface by a widget's C++ type, and sends
 * the events that make a screen reader speak a notice.
 */
#include "Accessibility.h"

#include "GridAccessible.h"
#include "KeyAccessible.h"
#include "KeyPanel.h"
#include "StringGrid.h"
#include "TableAccessible.h"
#include "WavePicture.h"

#include <QAccessible>
#include <QLabel>
#include <QTableView>

namespace {

// The classes carry no meta-object of their own, so they are known by their C++ type.
QAccessibleInterface* EditorAccessible(const QString&, QObject* object) {
    if (auto* grid = dynamic_cast<TStringGrid*>(object)) {
        return new TGridAccessible(grid);
    }
    if (auto* table = qobject_cast<QTableView*>(object)) {
        return new TTableAccessible(table);
    }
    if (auto* key = dynamic_cast<TKeyPanel*>(object)) {
        return new TKeyAccessible(key);
    }
    if (auto* picture = dynamic_cast<TWavePicture*>(object)) {
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    }
    // Null passes the object on to Qt's other factories, so an ordinary widget keeps its usual
    // interface.
    return nullptr;
}

} // namespace

void InstallEditorAccessibility() {
    // A static's initializer runs once, so a second call does not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(EditorAccessible);
        return true;
    }();
    (void)installed;
}

void AnnounceNotice(QLabel* notice) {
    if (!QAccessible::isActive()) {
        return;
    }
    // The name change goes out before the alert, so the new text is already reported when the
    // alert arrives.
    QAccessibleEvent named(notice, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(notice, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
