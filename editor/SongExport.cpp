/*
 * Asks where and in which layout to export a song, then passes the answer to ExportSongWave. The
 * chosen name filter carries the layout, so ExportSong needs a dialog whose filters come from
 * CreateExportDialog.
 */
#include "SongExport.h"

#include "DialogPlace.h"
#include "RecentFiles.h"
#include "SongWave.h"

#include <QFileInfo>

namespace {

// Functions, so that the captions are translated once a translator is installed.
QString StereoFilter() {
    return QObject::tr("WAV, stereo (*.wav)");
}
QString FourChannelFilter() {
    return QObject::tr("WAV, four channels (*.wav)");
}

} // namespace

QFileDialog* CreateExportDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent, QObject::tr("Export Song as WAV"));
    dialog->setNameFilters({StereoFilter(), FourChannelFilter()});
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("wav"));
    // Qt's own dialog, like the song's file dialogs.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // parent owns the dialog; with a null parent the caller has to delete it.
    return dialog;
}

void ExportSong(QFileDialog& dialog, const TSongPatterns& song, const TrackSounds& sounds,
                const std::string& songFile) {
    PlaceFileDialog(dialog, songFile, QStringLiteral("wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Remembered before the export starts, so the folder is kept even when writing fails.
    SetLastFolder(QFileInfo(dialog.selectedFiles().first()).absolutePath());
    const std::string path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    // Both filters end in *.wav, so the layout is told by the filter's full text, not by the file
    // name. Whatever is not the four-channel filter means stereo.
    const SongChannels channels = dialog.selectedNameFilter() == FourChannelFilter()
                                      ? SongChannels::Four
                                      : SongChannels::Stereo;
    ExportSongWave(path, song, sounds, channels);
}
