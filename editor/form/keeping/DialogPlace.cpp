/*
 * Sets a file dialog's start folder, provided that it still exists, and the name it suggests for
 * writing.
 */
#include "DialogPlace.h"

#include "RecentFiles.h"

#include <QFile>
#include <QFileInfo>

void PlaceFileDialog(QFileDialog& dialog, const std::string& songFile, const QString& suffix) {
    const QFileInfo song(QFile::decodeName(QByteArray::fromStdString(songFile)));
    const QString folder = songFile.empty() ? LastFolder() : song.absolutePath();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        dialog.setDirectory(folder);
    }
    if (!suffix.isEmpty()) {
        // Only the last extension is replaced: "my.song.snd" with the suffix "wav" suggests
        // "my.song.wav".
        dialog.selectFile(songFile.empty() ? QString()
                                           : song.completeBaseName() + QLatin1Char('.') + suffix);
    }
}
