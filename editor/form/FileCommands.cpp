#include "Mainfrm.h"

#include "DialogPlace.h"
#include "Exceptions.h"
#include "RecentFiles.h"
#include "SaveQuestion.h"
#include "SongHistory.h"
#include "StrToInt.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The chosen file, or nothing when the dialog was cancelled.
std::optional<std::string> ChooseFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        return std::nullopt;
    }
    SetLastFolder(QFileInfo(files.first()).absolutePath());
    return QFile::encodeName(files.first()).toStdString();
}

// The Tone Length text is written between the value's quotes and before its first comma, so a
// comma or a quote in it would come back as other fields, and a load refuses a text that is not
// an integer: such a text is refused before any file is asked for or written.
void CheckToneLength(const QString& toneLength) {
    if (toneLength.contains(u',') || toneLength.contains(u'"')) {
        throw platform::Exception(
            QObject::tr("The Tone Length \"%1\" cannot be saved: a comma or a double quote in "
                        "it would break the sound file.")
                .arg(toneLength)
                .toStdString());
    }
    if (!platform::TryStrToInt(toneLength.toStdString())) {
        throw platform::Exception(
            QObject::tr("The Tone Length \"%1\" cannot be saved: it is not a whole number, so "
                        "the sound file could not be loaded again.")
                .arg(toneLength)
                .toStdString());
    }
}

} // namespace

void TForm1::Button2Click(QObject*) {
    CheckToneLength(Edit1->text());
    PlaceFileDialog(*SaveDialog1, History->FileName(), QStringLiteral("snd"));
    const std::optional<std::string> path = ChooseFile(*SaveDialog1);
    if (!path) {
        return;
    }
    WriteSongFile(*path);
}

void TForm1::SaveClick(QObject* Sender) {
    if (History->FileName().empty()) {
        Button2Click(Sender);
        return;
    }
    CheckToneLength(Edit1->text());
    WriteSongFile(History->FileName());
}

void TForm1::WriteSongFile(const std::string& path) {
    {
        platform::TIniFile ini(path);
        WriteSong(ini, CurrentSong());
    }
    // Only a save that went through to its end makes the file the song's.
    History->SetSaved(path);
    AddRecentFile(QFile::decodeName(QByteArray::fromStdString(path)));
}

void TForm1::Button3Click(QObject*) {
    if (!MayReplaceSong()) {
        return;
    }
    PlaceFileDialog(*OpenDialog1, History->FileName(), QString());
    const std::optional<std::string> path = ChooseFile(*OpenDialog1);
    if (!path) {
        return;
    }
    LoadSongFile(*path);
}

bool TForm1::MayReplaceSong() {
    return AskToSaveChanges(*this, window());
}

Song TForm1::CurrentSong() const {
    return {SongPatterns, Edit1->text().toStdString(), SongSounds};
}

void TForm1::ShowSong(const Song& song) {
    SongPatterns = song.Tracks;
    SongSounds = song.Sounds;
    ShowAllSteps();
    Edit1->setText(QString::fromStdString(song.ToneLength));
}

void TForm1::LoadSongFile(const std::string& path) {
    // Read whole before anything changes: a file that gives no song leaves the window as it was.
    const SongRead read = ReadSong(platform::TIniFile(path));
    History->Record(tr("Load From File"), [&] {
        ShowSong(read.Value);
        History->SetFileName(path);
    });
    History->SetSaved(path);
    AddRecentFile(QFile::decodeName(QByteArray::fromStdString(path)));
    ShowSoundProblems(read.SoundProblems);
}

void TForm1::ShowSoundProblems(const std::vector<SoundProblem>& problems) {
    if (problems.empty()) {
        return;
    }
    QStringList lines;
    for (const SoundProblem& problem : problems) {
        lines << QString::fromStdString(SoundProblemText(problem));
    }
    QMessageBox::warning(
        this, tr("Load From File"),
        tr("These values of the tracks' sounds cannot be read; the tracks keep the default for "
           "them:\n%1")
            .arg(lines.join(QLatin1Char('\n'))));
}
