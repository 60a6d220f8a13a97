#include "Mainfrm.h"

#include "DialogPlace.h"
#include "Exceptions.h"
#include "RecentFiles.h"
#include "SongFile.h"
#include "SongHistory.h"
#include "StrToInt.h"
#include "TrackSoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The chosen file, or nothing when the dialog was cancelled.
std::optional<std::string> ChooseFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    SetLastFolder(QFileInfo(files.first()).absolutePath());
    return QFile::encodeName(files.first()).toStdString();
}

// The Tone Length text is written between the value's quotes and before its first comma, so a
// comma or a quote in it would come back as other fields, and a load refuses a text that is not
// an integer: such a text is refused before any file is asked for or written.
void CheckToneLength(const QString& toneLength) {
    if (toneLength.contains(u',') || toneLength.contains(u'"'))
        throw platform::Exception(
            QObject::tr("The Tone Length \"%1\" cannot be saved: a comma or a double quote in "
                        "it would break the sound file.")
                .arg(toneLength)
                .toStdString());
    if (!platform::TryStrToInt(toneLength.toStdString()))
        throw platform::Exception(
            QObject::tr("The Tone Length \"%1\" cannot be saved: it is not a whole number, so "
                        "the sound file could not be loaded again.")
                .arg(toneLength)
                .toStdString());
}

} // namespace

void TForm1::Button2Click(QObject*) {
    CheckToneLength(Edit1->text());
    PlaceFileDialog(*SaveDialog1, History->FileName(), QStringLiteral("snd"));
    const std::optional<std::string> path = ChooseFile(*SaveDialog1);
    if (!path)
        return;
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
        SaveSong(ini, SongPatterns, Edit1->text().toStdString(), SongSounds);
    }
    // Only a save that went through to its end makes the file the song's.
    History->SetSaved(path);
    AddRecentFile(QFile::decodeName(QByteArray::fromStdString(path)));
}

void TForm1::Button3Click(QObject*) {
    PlaceFileDialog(*OpenDialog1, History->FileName(), QString());
    const std::optional<std::string> path = ChooseFile(*OpenDialog1);
    if (!path)
        return;
    LoadSongFile(*path);
}

std::vector<SoundProblem> TForm1::ShowSong(const platform::TIniFile& ini) {
    // The sounds come first: a track with a bad field still sounds as its file says.
    LoadedSounds sounds = LoadTrackSounds(ini);
    SongSounds = sounds.Sounds;
    int track = 0;
    int value = 0;
    std::uint16_t toneLength = 0;
    try {
        toneLength = LoadSong(
            ini, SongPatterns,
            [this](int ACol, int ARow, const std::string& text) {
                StringGrid1->SetCells(ACol, ARow, QString::fromStdString(text));
            },
            &track, &value);
    } catch (const platform::EConvertError& error) {
        // The message names the file and the field, so that a damaged file can be mended.
        throw platform::EConvertError(
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(ini.FileName())))
                .fileName()
                .toStdString() +
            ": " + PatternKey(track) + ", value " + std::to_string(value) + ": " + error.what());
    }
    Edit1->setText(QString::number(toneLength));
    return std::move(sounds.Problems);
}

void TForm1::LoadSongFile(const std::string& path) {
    // A load that stops at a bad field is one step too, and leaves the song unsaved.
    std::vector<SoundProblem> problems;
    History->Record(tr("Load From File"), [&] {
        const platform::TIniFile ini(path);
        problems = ShowSong(ini);
        History->SetFileName(path);
    });
    History->SetSaved(path);
    AddRecentFile(QFile::decodeName(QByteArray::fromStdString(path)));
    ShowSoundProblems(problems);
}

void TForm1::ShowSoundProblems(const std::vector<SoundProblem>& problems) {
    if (problems.empty())
        return;
    QStringList lines;
    for (const SoundProblem& problem : problems)
        lines << QString::fromStdString(SoundProblemText(problem));
    QMessageBox::warning(
        this, tr("Load From File"),
        tr("These values of the tracks' sounds cannot be read; the tracks keep the default for "
           "them:\n%1")
            .arg(lines.join(QLatin1Char('\n'))));
}
