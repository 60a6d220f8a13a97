/*
 * Keeps the recent songs and the last folder in an ini file and offers the songs in a menu. A
 * change of the list reads it whole, edits it and writes it back. The menu is rebuilt from the
 * settings each time it is about to show, so it also has what other editors stored meanwhile.
 */
#include "RecentFiles.h"

#include "Exceptions.h"
#include "HandlerGuard.h"
#include "Mainfrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

const QString FilesKey = QStringLiteral("RecentFiles");
const QString FolderKey = QStringLiteral("LastFolder");

// ~/.config/qmv-editor/qmv-editor.ini
class Settings : public QSettings {
  public:
    Settings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qmv-editor"),
                    QStringLiteral("qmv-editor")) {}
};

void OpenRecent(TForm1& form, const QString& path) {
    // Checked before the question of unsaved changes, so that nobody has to save or discard a song
    // for a file that is gone.
    if (!QFileInfo::exists(path)) {
        RemoveRecentFile(path);
        throw platform::Exception(
            QMenu::tr("The song \"%1\" no longer exists; it has been taken off the recent files.")
                .arg(QDir::toNativeSeparators(path))
                .toStdString());
    }
    if (form.MayReplaceSong()) {
        form.LoadSongFile(QFile::encodeName(path).toStdString());
    }
}

} // namespace

QStringList RecentFiles() {
    QStringList files = Settings().value(FilesKey).toStringList();
    files.removeAll(QString());
    // The limit holds on reading too, should the stored list be longer.
    return files.mid(0, RecentFileLimit);
}

void AddRecentFile(const QString& path) {
    // Made absolute so that a relative and a full path to one file count as one entry. With a, b,
    // c stored, adding c gives c, a, b.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(absolute);
    files.prepend(absolute);
    Settings().setValue(FilesKey, files.mid(0, RecentFileLimit));
}

void RemoveRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    // Compares the text as it stands, so path must be spelled as in the list.
    files.removeAll(path);
    Settings().setValue(FilesKey, files);
}

void ClearRecentFiles() {
    Settings().remove(FilesKey);
}

QString LastFolder() {
    return Settings().value(FolderKey).toString();
}

void SetLastFolder(const QString& folder) {
    Settings().setValue(FolderKey, folder);
}

void FillRecentMenu(QMenu& menu, TForm1& form) {
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &form] {
        // Deletes the actions of the last showing, and their connections with them.
        menu.clear();
        const QStringList files = RecentFiles();
        for (int i = 0; i < files.size(); ++i) {
            const QString path = files[i];
            // The first nine get a key of their own within the menu.
            const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString();
            // A "&" of the name is shown as itself, not as the mark of a key.
            QString name =
                QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* open = menu.addAction(number + name);
            open->setToolTip(QDir::toNativeSeparators(path));
            open->setData(path);
            // The path is captured by value, since the list it came from is gone when the user
            // chooses; form is a reference and must outlive the menu.
            QObject::connect(open, &QAction::triggered, &form,
                             [&form, path] { RunHandler([&] { OpenRecent(form, path); }); });
        }
        menu.addSeparator();
        QAction* clear = menu.addAction(QMenu::tr("&Clear Menu"));
        clear->setEnabled(!files.isEmpty());
        QObject::connect(clear, &QAction::triggered, &menu, [] { ClearRecentFiles(); });
    });
}
