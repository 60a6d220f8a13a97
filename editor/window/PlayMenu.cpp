/*
 * Makes the Play menu and ties its commands to the form's handlers and the song player. Most
 * entries go through AddFormAction, which calls the form's handler with the given sender; Loop
 * instead sets the player directly. The form must exist before this runs, and the MIDI submenu is
 * added afterwards to the menu kept here.
 */
#include "MainWindow.h"

#include <QMenuBar>

// Play: one line an action, in the menu's order.
void MainWindow::CreatePlayMenu() {
    QMenu* menu = FPlayMenu = menuBar()->addMenu(tr("&Play"));
    FPlay.PlaySong = AddFormAction(menu, tr("Play &Song"), {QKeySequence(Qt::Key_F5)},
                                   &TForm1::PlaySongClick, FForm);
    FPlay.PlaySongFromHere =
        AddFormAction(menu, tr("Play Song from &Here"), {QKeySequence(Qt::SHIFT | Qt::Key_F5)},
                      &TForm1::PlaySongFromHereClick, FForm);
    FPlay.PlayTrack = AddFormAction(menu, tr("Play one &Track"), {QKeySequence(Qt::Key_F6)},
                                    &TForm1::Button6Click, FForm->Button6);
    // The underlined letter is the first e because H already belongs to Play Song from Here; a new
    // entry needs a letter still free in this menu.
    FPlay.PlayTrackFromHere =
        AddFormAction(menu, tr("Play Track from H&ere"), {QKeySequence(Qt::SHIFT | Qt::Key_F6)},
                      &TForm1::PlayTrackFromHereClick, FForm);
    FPlay.PlaySelection = AddFormAction(menu, tr("Play Sele&ction"), {QKeySequence(Qt::Key_F7)},
                                        &TForm1::PlaySelectionClick, FForm);
    FPlay.Stop = AddFormAction(menu, tr("St&op"), {QKeySequence(Qt::Key_F8)}, &TForm1::Button7Click,
                               FForm->Button7);
    menu->addSeparator();
    // A check mark, off at the start and kept while the window is open.
    FPlay.Loop = AddAction(menu, tr("&Loop"), {QKeySequence(Qt::CTRL | Qt::Key_L)}, nullptr);
    FPlay.Loop->setCheckable(true);
    // Set before the connection below, so that taking over the player's state does not send it
    // back.
    FPlay.Loop->setChecked(FForm->SongPlayer1->Loop());
    connect(FPlay.Loop, &QAction::toggled, FForm,
            [this](bool on) { FForm->SongPlayer1->SetLoop(on); });
    // Mute and solo: the selected track, for listening only.
    menu->addSeparator();
    FPlay.MuteTrack = AddFormAction(menu, tr("M&ute Track"), {QKeySequence(Qt::CTRL | Qt::Key_M)},
                                    &TForm1::MuteTrackClick, FForm);
    FPlay.SoloTrack =
        AddFormAction(menu, tr("Solo T&rack"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
                      &TForm1::SoloTrackClick, FForm);
}
