/*
 * The song and its tracks are exported along one path: a save dialog is built from a list of
 * types, Choose turns its answer into a path and a type, and the sound is rendered and written in
 * that type's encoding. The dialog's filters and the types are tied by order and by text, so the
 * same list function has to serve both the creation of a dialog and its later run. The song goes
 * into one file; the tracks go into files whose names are derived from the one chosen.
 */
#include "SongExport.h"

#include "DialogPlace.h"
#include "RecentFiles.h"
#include "SongAudioFile.h"
#include "SongMidi.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>

#include <optional>
#include <vector>

namespace {

// A type of a dialog: its filter, and what it writes.
struct ExportType {
    // Choose finds the type by comparing this text with the dialog's selected filter, so no two
    // types of a list may share it.
    QString Filter;
    AudioFormat Format;
    // Its numeric value is compared with an encoding's MostChannels.
    SongChannels Channels;
};

// Functions, so that the captions are translated once a translator is installed.
std::vector<ExportType> SongTypes() {
    // The first entry must stay a WAV type: CreateDialog starts with the suffix "wav", and Choose
    // falls back on the first entry.
    return {
        {QObject::tr("WAV, stereo (*.wav)"), AudioFormat::Wav, SongChannels::Stereo},
        {QObject::tr("WAV, four channels (*.wav)"), AudioFormat::Wav, SongChannels::Four},
        {QObject::tr("FLAC, stereo (*.flac)"), AudioFormat::Flac, SongChannels::Stereo},
        {QObject::tr("Ogg Vorbis, stereo (*.ogg)"), AudioFormat::Ogg, SongChannels::Stereo},
        {QObject::tr("MP3, stereo (*.mp3)"), AudioFormat::Mp3, SongChannels::Stereo},
    };
}

std::vector<ExportType> TrackTypes() {
    return {
        {QObject::tr("WAV, one file a track (*.wav)"), AudioFormat::Wav, SongChannels::Mono},
        {QObject::tr("FLAC, one file a track (*.flac)"), AudioFormat::Flac, SongChannels::Mono},
        {QObject::tr("Ogg Vorbis, one file a track (*.ogg)"), AudioFormat::Ogg, SongChannels::Mono},
        {QObject::tr("MP3, one file a track (*.mp3)"), AudioFormat::Mp3, SongChannels::Mono},
    };
}

// Ties the box made in CreateExportDialog to the lookup in OnlyHeardBox; it is never shown, so it
// is not translated.
QString OnlyHeardName() {
    return QStringLiteral("onlyHeard");
}

QFileDialog* CreateDialog(QWidget* parent, const QString& title,
                          const std::vector<ExportType>& types) {
    auto* dialog = new QFileDialog(parent, title);
    QStringList filters;
    for (const ExportType& type : types) {
        filters << type.Filter;
    }
    dialog->setNameFilters(filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Fits the first filter, which is selected at the start; the connection below follows later
    // changes.
    dialog->setDefaultSuffix(QStringLiteral("wav"));
    // Qt's own dialog, like the song's file dialogs.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A name typed without an extension gets the one of the type chosen.
    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        // The combo box belongs to Qt's own dialog, so it is looked up after the native one is
        // turned off. The lambda holds a copy of types because it outlives this call. Filters were
        // added in the order of types, so index i names the same entry in both: choosing FLAC
        // makes "tune" into "tune.flac". An index of -1, for no selection, changes nothing.
        QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, [dialog, types](int i) {
            if (i >= 0 && static_cast<std::size_t>(i) < types.size()) {
                dialog->setDefaultSuffix(QString::fromLatin1(
                    EncodingOf(types[static_cast<std::size_t>(i)].Format).Extension));
            }
        });
    }
    return dialog;
}

// The file chosen in dialog and the type it is written as: the format its extension names, or
// else the filter's; nothing when the dialog is cancelled.
std::optional<std::pair<std::string, ExportType>>
Choose(QFileDialog& dialog, const std::string& songFile, const std::vector<ExportType>& types) {
    PlaceFileDialog(dialog, songFile, dialog.defaultSuffix());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    SetLastFolder(QFileInfo(dialog.selectedFiles().first()).absolutePath());
    const std::string path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    // Stands when no filter text matches.
    ExportType chosen = types.front();
    for (const ExportType& type : types) {
        if (type.Filter == dialog.selectedNameFilter()) {
            chosen = type;
        }
    }
    // A known extension outranks the filter. With "WAV, four channels" chosen and "song.mp3"
    // typed, the format becomes Mp3, and the layout drops to stereo if that encoding's
    // MostChannels is below the value of Four. An extension that names no format leaves the
    // filter's type as it is.
    if (const std::optional<AudioFormat> named = AudioFormatOfPath(path)) {
        chosen.Format = *named;
        if (static_cast<int>(chosen.Channels) > EncodingOf(*named).MostChannels) {
            chosen.Channels = SongChannels::Stereo;
        }
    }
    return std::pair{path, chosen};
}

// The song's name for the title tag: its own file's, else the exported file's.
std::string Title(const std::string& songFile, const std::string& path) {
    return SongMidiName(songFile.empty() ? path : songFile);
}

} // namespace

QFileDialog* CreateExportDialog(QWidget* parent) {
    QFileDialog* dialog = CreateDialog(parent, QObject::tr("Export Song as WAV"), SongTypes());
    auto* box = new QCheckBox(QObject::tr("Only the tracks heard"), dialog);
    box->setObjectName(OnlyHeardName());
    // Hidden until ExportSong knows whether some track is silenced.
    box->hide();
    // Placed in a new row under the dialog's own widgets, across all columns. The box is a child
    // of the dialog even without a grid, so OnlyHeardBox still finds it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return dialog;
}

// Gives nullptr for a dialog without the box, such as that of CreateTracksExportDialog.
QCheckBox* OnlyHeardBox(const QFileDialog& dialog) {
    return dialog.findChild<QCheckBox*>(OnlyHeardName());
}

void ExportSong(QFileDialog& dialog, const TSongPatterns& song, const TrackSounds& sounds,
                const std::string& songFile, HeardTracks heard) {
    QCheckBox* box = OnlyHeardBox(dialog);
    if (box != nullptr) {
        // Set at each run, since the same dialog may be run again after the muting has changed.
        box->setVisible(heard != AllTracksHeard);
    }
    const auto chosen = Choose(dialog, songFile, SongTypes());
    if (!chosen) {
        return;
    }
    const auto& [path, type] = *chosen;
    // heard is tested again because a tick from an earlier run may remain on the box while it is
    // hidden.
    const HeardTracks sounding =
        box != nullptr && heard != AllTracksHeard && box->isChecked() ? heard : AllTracksHeard;
    // Rendering and writing get the same type.Channels, so the samples fit the layout of the file.
    WriteSongAudio(path, EncodingOf(type.Format), type.Channels,
                   RenderSong(song, sounds, type.Channels, sounding), Title(songFile, path));
}

QFileDialog* CreateTracksExportDialog(QWidget* parent) {
    return CreateDialog(parent, QObject::tr("Export Tracks"), TrackTypes());
}

void ExportTracks(QFileDialog& dialog, const TSongPatterns& song, const TrackSounds& sounds,
                  const std::string& songFile) {
    const auto chosen = Choose(dialog, songFile, TrackTypes());
    if (!chosen) {
        return;
    }
    const auto& [path, type] = *chosen;
    const AudioEncoding& encoding = EncodingOf(type.Format);
    // Tested before the loop, so a missing encoder is reported before the first track's file is
    // written. The layout is Mono here whatever type.Channels says; only the format of the type is
    // used.
    if (!CanEncode(encoding, SongChannels::Mono)) {
        throw EncoderMissing("cannot write '" + path +
                             "': this machine's sound library (libsndfile) has no " +
                             encoding.Name + " encoder");
    }
    // "song.wav" gives "song-Front.wav" and its kin beside it.
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path)));
    // completeBaseName drops just the last extension: "my.song.wav" leads to "my.song-Front.wav".
    // The name chosen serves as a pattern and is not written itself.
    const QString stem = file.dir().filePath(file.completeBaseName());
    for (int t = 0; t < TrackCount; ++t) {
        // A track without notes gets no file, so a song with no notes at all writes nothing.
        if (!TrackHoldsNotes(song, t)) {
            continue;
        }
        const std::string trackPath =
            QFile::encodeName(stem + QLatin1Char('-') +
                              QLatin1String(SongMidiTrackNames[static_cast<std::size_t>(t)]) +
                              QLatin1Char('.') + QLatin1String(encoding.Extension))
                .toStdString();
        WriteSongAudio(trackPath, encoding, SongChannels::Mono, RenderTrack(song, sounds, t),
                       Title(songFile, path));
    }
}
