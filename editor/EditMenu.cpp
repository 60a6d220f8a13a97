#include "MainWindow.h"

#include "SongHistory.h"

#include <QMenuBar>

// Edit: one line an action, in the menu's order.
void MainWindow::CreateEditMenu() {
    QMenu* menu = FEditMenu = menuBar()->addMenu(tr("&Edit"));
    // The song's history names the step that undo or redo would take after their captions.
    FEdit.Undo = FForm->History->Stack().createUndoAction(this, tr("&Undo"));
    FEdit.Undo->setShortcuts(
        StandardKeys(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}));
    menu->addAction(FEdit.Undo);
    FEdit.Redo = FForm->History->Stack().createRedoAction(this, tr("&Redo"));
    FEdit.Redo->setShortcuts(
        StandardKeys(QKeySequence::Redo, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                          QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    menu->addAction(FEdit.Redo);
    menu->addSeparator();
    FEdit.Pause = AddFormAction(menu, tr("&Pause"), {}, &TForm1::Button1Click, FForm->Button1);
    FEdit.ClearSong =
        AddFormAction(menu, tr("&Clear Song"), {}, &TForm1::Button4Click, FForm->Button4);
    // Not the standard Delete, which would add Ctrl+D on some desktops: the track is ended, no
    // selection deleted.
    FEdit.EndTrack = AddFormAction(menu, tr("&End the Track Here"), {QKeySequence(Qt::Key_Delete)},
                                   &TForm1::EndTrackClick);
    menu->addSeparator();
    FEdit.TrackSound =
        AddFormAction(menu, tr("Track &Sound..."), {QKeySequence(Qt::CTRL | Qt::Key_T)},
                      &TForm1::TrackSoundClick);
}
