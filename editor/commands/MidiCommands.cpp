/*
 * Both commands run a file dialog that the caller created and end without a change when it is
 * cancelled. The export passes the current song to ExportSongMidi. The import goes through a fixed
 * order: the question about the present song, the file, the reading of it, the choice of tracks
 * where one is needed, and then the replacement inside a step of the history. The song shown is
 * replaced in that last step, so an error or a Cancel before it keeps the old notes. What the
 * import left out or altered is reported afterwards.
 */
#include "MidiCommands.h"

#include "DialogPlace.h"
#include "ErrorTexts.h"
#include "Exceptions.h"
#include "MidiReader.h"
#include "MidiTrackChoiceDialog.h"
#include "RecentFiles.h"
#include "SongFile.h"
#include "SongHistory.h"
#include "SongMidi.h"
#include "TrackSoundPrograms.h"

#include <QFileInfo>
#include <QMessageBox>
#include <optional>
#include <system_error>

namespace {

QFileDialog* CreateDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setNameFilters(
        {QObject::tr("MIDI files (*.mid *.midi)"), QObject::tr("All files (*)")});
    dialog->setAcceptMode(mode);
    // A save may name a file that does not exist yet, and "tune" becomes "tune.mid"; an import
    // must pick one existing file.
    if (mode == QFileDialog::AcceptSave) {
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(QStringLiteral("mid"));
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    // Qt's own dialog, like the song's file dialogs.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

// Opened where the song's own file is, suggesting its name with suffix for an export.
std::optional<std::string> ChosenFile(QFileDialog& dialog, const TForm1& form,
                                      const QString& suffix) {
    PlaceFileDialog(dialog, form.History->FileName(), suffix);
    // A cancelled dialog leaves the last folder as it was, since SetLastFolder runs after this
    // test.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    SetLastFolder(QFileInfo(dialog.selectedFiles().first()).absolutePath());
    // The path travels as bytes in the file system's encoding; messages and captions turn it back
    // with QFile::decodeName.
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

// Throws in every case, so the code after the catch blocks of ImportMidi runs with a file that was
// read.
[[noreturn]] void Refuse(const std::string& path, const QString& problem) {
    throw platform::Exception(QObject::tr("\"%1\" cannot be imported: %2.")
                                  .arg(QFile::decodeName(path.c_str()), problem)
                                  .toStdString());
}

// Both texts arrive as variables, which the translation tools cannot collect from tr(), so callers
// mark the literals with QT_TRANSLATE_NOOP in the same "QObject" context that is looked up here. A
// count of 1 takes the first text as it stands; 3 puts "3" for the %1 of the second.
QString Count(int notes, const char* one, const char* many) {
    return notes == 1 ? QObject::tr(one) : QObject::tr(many).arg(notes);
}

// What the import changed in the file's notes, a line each; empty when it took them as they are.
QString ImportReport(const TMidiImport& imported) {
    QStringList lines;
    for (const TMidiNoteTrack& track : imported.LeftOut) {
        lines << QObject::tr("Left out: %1.").arg(MidiNoteTrackNotes(track));
    }
    if (imported.Dropped > 0) {
        lines << Count(
            imported.Dropped,
            QT_TRANSLATE_NOOP("QObject",
                              "1 note was dropped: a higher note of its track sounds at each "
                              "of its steps."),
            QT_TRANSLATE_NOOP("QObject",
                              "%1 notes were dropped: a higher note of their track sounds at "
                              "each of their steps."));
    }
    if (imported.Moved > 0) {
        lines << Count(
            imported.Moved,
            QT_TRANSLATE_NOOP("QObject", "1 note was moved by whole octaves into C..e''."),
            QT_TRANSLATE_NOOP("QObject", "%1 notes were moved by whole octaves into C..e''."));
    }
    if (imported.Cut > 0) {
        lines << Count(
            imported.Cut, QT_TRANSLATE_NOOP("QObject", "1 note was cut: it reaches past step 249."),
            QT_TRANSLATE_NOOP("QObject", "%1 notes were cut: they reach past step 249."));
    }
    if (lines.isEmpty()) {
        return {};
    }
    // The heading goes in after the test for an empty list; added earlier, it would make each
    // import look as if it had something to report.
    lines.prepend(QObject::tr("The song holds the file's notes, but:"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QFileDialog* CreateMidiExportDialog(QWidget* parent) {
    return CreateDialog(parent, QObject::tr("Export Song as MIDI"), QFileDialog::AcceptSave);
}

QFileDialog* CreateMidiImportDialog(QWidget* parent) {
    return CreateDialog(parent, QObject::tr("Import MIDI"), QFileDialog::AcceptOpen);
}

void ExportSongAsMidi(QFileDialog& dialog, const TForm1& form) {
    const std::optional<std::string> path = ChosenFile(dialog, form, QStringLiteral("mid"));
    if (!path) {
        return;
    }
    const std::string& songFile = form.History->FileName();
    ExportSongMidi(*path, form.CurrentSong(), SongMidiName(songFile.empty() ? *path : songFile));
}

void ImportMidi(QFileDialog& dialog, TForm1& form) {
    // Asked before the file dialog opens, so a refusal ends the command at once.
    if (!form.MayReplaceSong()) {
        return;
    }
    const std::optional<std::string> path = ChosenFile(dialog, form, QString());
    if (!path) {
        return;
    }
    // Declared outside the try block because the file is used after it, and filled inside so that
    // both kinds of read error are turned into a message naming the path.
    std::optional<TMidiImportFile> file;
    try {
        file.emplace(ReadSongMidiFile(*path));
    } catch (const MidiFileError& error) {
        Refuse(*path, ErrorText(error.what()));
    } catch (const std::system_error& error) {
        Refuse(*path, QString::fromStdString(error.code().message()));
    }
    const std::vector<TMidiNoteTrack>& tracks = file->NoteTracks();
    // Used as it is when no question is needed, and otherwise as the selection the chooser opens
    // with.
    TMidiTrackChoice choice = DefaultMidiTrackChoice(tracks);
    if (MidiTrackChoiceNeeded(tracks)) {
        MidiTrackChoiceDialog chooser(QFileInfo(QFile::decodeName(path->c_str())).fileName(),
                                      tracks, choice, form.window());
        if (chooser.exec() != QDialog::Accepted) {
            return;
        }
        choice = chooser.Choice();
    }
    const TMidiImport imported = file->Import(choice);
    // The file's notes with the song's own Tone Length and sounds.
    Song song = form.CurrentSong();
    song.Tracks = imported.Song;
    // The lambda refers to the local song, so it must not be kept and run after this function has
    // returned.
    form.History->Record(QObject::tr("Import MIDI"), [&] { form.ShowSong(song); });
    const QString report = ImportReport(imported);
    if (!report.isEmpty()) {
        QMessageBox::information(form.window(), QObject::tr("Import MIDI"), report);
    }
}
