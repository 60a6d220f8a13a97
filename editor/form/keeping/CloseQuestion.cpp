/*
 * Filters the events of the form and of the window that holds it, and stops a close that the
 * question of unsaved changes does not allow.
 */
#include "CloseQuestion.h"

#include "Mainfrm.h"
#include "SaveQuestion.h"

#include <QCloseEvent>

TCloseQuestion::TCloseQuestion(TForm1& form) : QObject(&form), FForm(form) {
    FForm.installEventFilter(this);
    WatchWindow();
}

void TCloseQuestion::WatchWindow() {
    QWidget* window = FForm.window();
    if (window == FWindow) {
        return;
    }
    // The form keeps its filter even when it is no longer the window itself: its ParentChange
    // events tell when to watch another.
    if (FWindow != nullptr && FWindow != &FForm) {
        FWindow->removeEventFilter(this);
    }
    FWindow = window;
    if (window != &FForm) {
        window->installEventFilter(this);
    }
}

bool TCloseQuestion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FForm && event->type() == QEvent::ParentChange) {
        WatchWindow();
    }
    if (watched == FWindow && event->type() == QEvent::Close && !MayClose()) {
        event->ignore();
        return true;
    }
    return false;
}

bool TCloseQuestion::MayClose() {
    return AskToSaveChanges(FForm, FWindow);
}
