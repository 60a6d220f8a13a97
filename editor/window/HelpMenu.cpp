#include "MainWindow.h"

#include <QMenuBar>
#include <QMessageBox>

// Help: one line an action, in the menu's order.
void MainWindow::CreateHelpMenu() {
    QMenu* menu = FHelpMenu = menuBar()->addMenu(tr("&Help"));
    FHelp.Keys = AddAction(menu, tr("&Keys"), {}, [this] { ShowKeys(); });
    FHelp.About = AddAction(menu, tr("&About"), {},
                            [this] { QMessageBox::about(this, tr("About"), AboutText()); });
}
