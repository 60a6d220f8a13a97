#include "SaveQuestion.h"

#include "HandlerGuard.h"
#include "Mainfrm.h"
#include "SongHistory.h"
#include "WindowTitle.h"

#include <QMessageBox>

bool AskToSaveChanges(TForm1& form, QWidget* parent) {
    if (form.History->IsClean()) {
        return true;
    }
    QMessageBox question(QMessageBox::Question, WindowTitle(),
                         QObject::tr("Save changes to the song?"),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    question.setDefaultButton(QMessageBox::Save);
    question.setEscapeButton(QMessageBox::Cancel);
    switch (question.exec()) {
    case QMessageBox::Save:
        // A save that fails shows its error and leaves the song unsaved; so does a cancelled
        // file dialog.
        RunHandler([&form] { form.SaveClick(&form); });
        return form.History->IsClean();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}
