/*
 * Filters the events of the form and of the window that holds it, and lets a close through only
 * when MayClose agrees. The form's ParentChange event moves the filter to the new window.
 */
#include "CloseQuestion.h"

#include "HandlerGuard.h"
#include "Mainfrm.h"
#include "SongHistory.h"
#include "WindowTitle.h"

#include <QCloseEvent>
#include <QMessageBox>

TCloseQuestion::TCloseQuestion(TForm1& form) : QObject(&form), FForm(form) {
    FForm.installEventFilter(this);
    WatchWindow();
}

void TCloseQuestion::WatchWindow() {
    QWidget* window = FForm.window();
    if (window == FWindow)
        return;
    // The form's own filter must stay, even when the form was its own window: it is what reports
    // ParentChange.
    if (FWindow != nullptr && FWindow != &FForm)
        FWindow->removeEventFilter(this);
    FWindow = window;
    if (window != &FForm)
        window->installEventFilter(this);
}

bool TCloseQuestion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FForm && event->type() == QEvent::ParentChange)
        WatchWindow();
    // MayClose comes last, so the question appears only for a close of the watched window.
    if (watched == FWindow && event->type() == QEvent::Close && !MayClose()) {
        event->ignore();
        // Returning true keeps the ignored event from the window's own close handling.
        return true;
    }
    return false;
}

bool TCloseQuestion::MayClose() {
    if (FForm.History->IsClean())
        return true;
    QMessageBox question(QMessageBox::Question, WindowTitle(),
                         QObject::tr("Save changes to the song?"),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, FWindow);
    question.setDefaultButton(QMessageBox::Save);
    question.setEscapeButton(QMessageBox::Cancel);
    switch (question.exec()) {
    case QMessageBox::Save:
        // A save that fails shows its error and leaves the song unsaved; so does a cancelled
        // file dialog.
        RunHandler([this] { FForm.SaveClick(&FForm); });
        // The history decides, not the save call, which returns normally after a cancelled dialog
        // too.
        return FForm.History->IsClean();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}
