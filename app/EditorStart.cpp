/*
 * Hooks up the session-end save before anything is loaded, so that it is already in place during
 * the load, and runs the load and the recovery offer as separate handlers.
 */
#include "EditorStart.h"

#include "HandlerGuard.h"
#include "MainWindow.h"
#include "SessionEnd.h"
#include "SongRecovery.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

void StartEditor(MainWindow& window, const std::optional<std::string>& song) {
    // Turns null when the form is destroyed, which the later callback and the check after loading
    // rely on.
    QPointer<TForm1> form = window.Form();
    KeepWorkAtSessionEnd([form] {
        if (form != nullptr) {
            form->Recovery->WriteNow();
        }
    });
    if (song) {
        // Absolute, so that a plain save writes the same file wherever the editor's folder is.
        const QString path =
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(*song))).absoluteFilePath();
        RunHandler([&] { form->LoadSongFile(QFile::encodeName(path).toStdString()); });
    }
    if (form != nullptr) {
        RunHandler([&] { form->Recovery->OfferCopies(&window); });
    }
}
