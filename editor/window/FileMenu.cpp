/*
 * Builds the window's File menu and keeps its actions in FFile. Loading and saving go to TForm1's
 * handlers, while export, import and quitting run lambdas owned by the window. FForm must exist
 * beforehand, as the recent files and the buttons are taken from it at once.
 */
#include "MainWindow.h"

#include "MidiCommands.h"
#include "RecentFiles.h"
#include "SongExport.h"
#include "SongHistory.h"

#include <QMenuBar>

// File: one line an action, in the menu's order.
void MainWindow::CreateFileMenu() {
    QMenu* menu = FFileMenu = menuBar()->addMenu(tr("&File"));
    FFile.Load =
        AddFormAction(menu, tr("&Load From File..."),
                      StandardKeys(QKeySequence::Open, {QKeySequence(Qt::CTRL | Qt::Key_O)}),
                      &TForm1::Button3Click, FForm->Button3);
    FFile.OpenRecent = menu->addMenu(tr("Open &Recent"));
    FillRecentMenu(*FFile.OpenRecent, *FForm);
    FFile.Save = AddFormAction(
        menu, tr("&Save"), StandardKeys(QKeySequence::Save, {QKeySequence(Qt::CTRL | Qt::Key_S)}),
        &TForm1::SaveClick);
    FFile.SaveAs = AddFormAction(
        menu, tr("Save to &File..."),
        StandardKeys(QKeySequence::SaveAs, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
        &TForm1::Button2Click, FForm->Button2);
    // Each dialog is created once, before the action that uses it, and the same one serves every
    // later call.
    FExportDialog = CreateExportDialog(this);
    // The file name and what is heard are read when the command runs, not when the menu is built,
    // so they match the song at that moment.
    FFile.ExportSong =
        AddAction(menu, tr("&Export Song as WAV..."), {QKeySequence(Qt::CTRL | Qt::Key_E)}, [this] {
            ExportSong(*FExportDialog, SongPatterns, SongSounds, FForm->History->FileName(),
                       FForm->Heard());
        });
    // One file a track, beside the whole song's export.
    FTracksExportDialog = CreateTracksExportDialog(this);
    // Unlike the whole song's export, this one is not given FForm->Heard().
    FFile.ExportTracks = AddAction(menu, tr("Export &Tracks..."), {}, [this] {
        ExportTracks(*FTracksExportDialog, SongPatterns, SongSounds, FForm->History->FileName());
    });
    FMidiExportDialog = CreateMidiExportDialog(this);
    FFile.ExportMidi = AddAction(menu, tr("Export Song as &MIDI..."),
                                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
                                 [this] { ExportSongAsMidi(*FMidiExportDialog, *FForm); });
    FMidiImportDialog = CreateMidiImportDialog(this);
    FFile.ImportMidi = AddAction(menu, tr("&Import MIDI..."), {QKeySequence(Qt::CTRL | Qt::Key_I)},
                                 [this] { ImportMidi(*FMidiImportDialog, *FForm); });
    menu->addSeparator();
    // Quitting closes the window instead of ending the application directly, so it passes through
    // the same close event as the title bar's button, which can still refuse.
    FFile.Quit = AddAction(menu, tr("&Quit"),
                           StandardKeys(QKeySequence::Quit, {QKeySequence(Qt::CTRL | Qt::Key_Q)}),
                           [this] { close(); });
}
