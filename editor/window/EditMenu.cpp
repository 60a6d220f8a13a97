/*
 * Builds the window's Edit menu and keeps its actions in FEdit. Undo and redo come from the song
 * history's stack, while the other commands are tied to TForm1's handlers through AddFormAction.
 * FForm and its History are used at once, so both must exist before this runs. The key handler for
 * the number boxes is created last because it takes the finished actions.
 */
#include "MainWindow.h"

#include "NumberBoxKeys.h"
#include "SongHistory.h"

#include <QMenuBar>

// Edit: one line an action, in the menu's order.
void MainWindow::CreateEditMenu() {
    // The letters after the ampersands are all different within this menu. A new entry needs a
    // free one, since a letter shared by two entries only moves between them instead of running
    // one.
    QMenu* menu = FEditMenu = menuBar()->addMenu(tr("&Edit"));
    // The song's history names the step that undo or redo would take after their captions.
    FEdit.Undo = FForm->History->Stack().createUndoAction(this, tr("&Undo"));
    // The stack makes the action without a menu or keys, so both are set here. It also enables and
    // disables the action as steps come and go, so nothing else has to.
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
    // Delete turns steps into rests; ending the track takes Ctrl with it.
    FEdit.EndTrack =
        AddFormAction(menu, tr("&End the Track Here"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                      &TForm1::EndTrackClick);
    menu->addSeparator();
    // Some desktops add Shift+Delete to Cut and Shift+Insert to Paste, keys of other commands
    // here; and the standard Delete would add Ctrl+D.
    const QList<QKeySequence> taken = {QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                                       QKeySequence(Qt::SHIFT | Qt::Key_Insert)};
    // The taken keys are removed after the standard and listed keys are joined, so neither source
    // can bring them back. If the desktop gives Ctrl+V and Shift+Insert for Paste, only Ctrl+V
    // stays. Otherwise Shift+Insert would belong to both Paste and Insert Step in All Tracks, and
    // Qt runs neither action when a shortcut is ambiguous.
    const auto keysOf = [&](QKeySequence::StandardKey standard, const QKeySequence& listed) {
        QList<QKeySequence> keys = StandardKeys(standard, {listed});
        keys.removeIf([&](const QKeySequence& key) { return taken.contains(key); });
        return keys;
    };
    FEdit.Cut = AddFormAction(menu, tr("Cu&t"),
                              keysOf(QKeySequence::Cut, QKeySequence(Qt::CTRL | Qt::Key_X)),
                              &TForm1::CutClick);
    FEdit.Copy = AddFormAction(menu, tr("C&opy"),
                               keysOf(QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_C)),
                               &TForm1::CopyClick);
    FEdit.Paste = AddFormAction(menu, tr("Pa&ste"),
                                keysOf(QKeySequence::Paste, QKeySequence(Qt::CTRL | Qt::Key_V)),
                                &TForm1::PasteClick);
    FEdit.Delete =
        AddFormAction(menu, tr("&Delete"), {QKeySequence(Qt::Key_Delete)}, &TForm1::ClearClick);
    FEdit.SelectAll =
        AddFormAction(menu, tr("Select A&ll"),
                      keysOf(QKeySequence::SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)),
                      &TForm1::SelectAllClick);
    menu->addSeparator();
    // For inserting and removing alike, the plain key is the single command and Shift with the
    // same key is the one for all tracks.
    FEdit.InsertStep = AddFormAction(menu, tr("&Insert Step"), {QKeySequence(Qt::Key_Insert)},
                                     &TForm1::InsertClick);
    FEdit.InsertStepAll =
        AddFormAction(menu, tr("Insert Step in All Trac&ks"),
                      {QKeySequence(Qt::SHIFT | Qt::Key_Insert)}, &TForm1::InsertAllClick);
    FEdit.RemoveStep = AddFormAction(menu, tr("Re&move Step"), {QKeySequence(Qt::Key_Backspace)},
                                     &TForm1::RemoveClick);
    FEdit.RemoveStepAll =
        AddFormAction(menu, tr("Remo&ve Step in All Tracks"),
                      {QKeySequence(Qt::SHIFT | Qt::Key_Backspace)}, &TForm1::RemoveAllClick);
    // The submenu has its own set of letters, so U, D, O and W may repeat those of the Edit menu.
    // Ctrl with an arrow moves by a semitone, and adding Shift makes it an octave.
    QMenu* transpose = menu->addMenu(tr("Tra&nspose"));
    FEdit.SemitoneUp =
        AddFormAction(transpose, tr("Semitone &Up"), {QKeySequence(Qt::CTRL | Qt::Key_Up)},
                      &TForm1::SemitoneUpClick);
    FEdit.SemitoneDown =
        AddFormAction(transpose, tr("Semitone &Down"), {QKeySequence(Qt::CTRL | Qt::Key_Down)},
                      &TForm1::SemitoneDownClick);
    FEdit.OctaveUp =
        AddFormAction(transpose, tr("&Octave Up"),
                      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)}, &TForm1::OctaveUpClick);
    FEdit.OctaveDown = AddFormAction(transpose, tr("Octave Do&wn"),
                                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)},
                                     &TForm1::OctaveDownClick);
    menu->addSeparator();
    // This action is left out of the list below, as are undo, redo, Pause and Clear Song. A new
    // command whose key should stay with the number boxes while they are in use has to be added to
    // that list.
    FEdit.TrackSound =
        AddFormAction(menu, tr("Tr&ack Sound..."), {QKeySequence(Qt::CTRL | Qt::Key_T)},
                      &TForm1::TrackSoundClick);

    // The number boxes keep every key of these commands for themselves.
    new TNumberBoxKeys({FForm->Edit1, FForm->CSpinEdit1},
                       {FEdit.EndTrack, FEdit.Cut, FEdit.Copy, FEdit.Paste, FEdit.Delete,
                        FEdit.SelectAll, FEdit.InsertStep, FEdit.InsertStepAll, FEdit.RemoveStep,
                        FEdit.RemoveStepAll, FEdit.SemitoneUp, FEdit.SemitoneDown, FEdit.OctaveUp,
                        FEdit.OctaveDown},
                       this);
}
