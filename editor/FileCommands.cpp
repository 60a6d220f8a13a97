#include "Mainfrm.h"

#include "SongFile.h"

#include <QFile>

namespace {

// The chosen file, or nothing when the dialog was cancelled.
std::optional<std::string> ChooseFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return QFile::encodeName(files.first()).toStdString();
}

} // namespace

void TForm1::Button2Click(QObject*) {
    const std::optional<std::string> path = ChooseFile(*SaveDialog1);
    if (!path)
        return;
    platform::TIniFile ini(*path);
    SaveSong(ini, SongPatterns, Edit1->text().toStdString());
}

void TForm1::Button3Click(QObject*) {
    const std::optional<std::string> path = ChooseFile(*OpenDialog1);
    if (!path)
        return;
    const platform::TIniFile ini(*path);
    const std::uint16_t toneLength =
        LoadSong(ini, SongPatterns, [this](int ACol, int ARow, const std::string& text) {
            StringGrid1->SetCells(ACol, ARow, QString::fromStdString(text));
        });
    Edit1->setText(QString::number(toneLength));
}
