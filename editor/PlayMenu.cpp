/*
 * Builds the Play menu, whose actions run the form's own handlers through AddFormAction and are
 * kept in FPlay.
 */
#include "MainWindow.h"

#include <QMenuBar>

// Play: one line an action, in the menu's order.
void MainWindow::CreatePlayMenu() {
    QMenu* menu = FPlayMenu = menuBar()->addMenu(tr("&Play"));
    // The form itself is the Sender here, while the two actions below pass the button whose click
    // they stand for.
    FPlay.PlaySong = AddFormAction(menu, tr("Play &Song"), {QKeySequence(Qt::Key_F5)},
                                   &TForm1::PlaySongClick, FForm);
    FPlay.PlayTrack = AddFormAction(menu, tr("Play one &Track"), {QKeySequence(Qt::Key_F6)},
                                    &TForm1::Button6Click, FForm->Button6);
    FPlay.Stop = AddFormAction(menu, tr("&Stop"), {QKeySequence(Qt::Key_F8)}, &TForm1::Button7Click,
                               FForm->Button7);
}
