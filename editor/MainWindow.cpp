#include "MainWindow.h"

#include "EditCommands.h"
#include "HandlerGuard.h"
#include "SongExport.h"
#include "TrackerKeys.h"
#include "WindowTitle.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <functional>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(WindowTitle());
    FForm = new TForm1(this);
    setCentralWidget(FForm);
    CreateMenus();
    FNotice = new SoundNotice(menuBar());
    menuBar()->setCornerWidget(FNotice, Qt::TopRightCorner);
    AddEditCommands(*this);
    // The form keeps its size; the window grows by the menu bar above it.
    resize(TForm1::ClientWidth, TForm1::ClientHeight + menuBar()->sizeHint().height());
    move(247, 245);
}

QAction* MainWindow::AddFormAction(QMenu* menu, const QString& text, const QKeySequence& keys,
                                   void (TForm1::*handler)(QObject*), QObject* sender) {
    QAction* action = menu->addAction(text);
    action->setShortcut(keys);
    const std::function<void()> run = std::bind(handler, FForm, sender);
    connect(action, &QAction::triggered, this, [run] { RunHandler(run); });
    return action;
}

void MainWindow::CreateMenus() {
    FFileMenu = menuBar()->addMenu(tr("&File"));
    AddFormAction(FFileMenu, tr("&Load From File..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                  &TForm1::Button3Click, FForm->Button3);
    AddFormAction(FFileMenu, tr("Save to &File..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                  &TForm1::Button2Click, FForm->Button2);
    FExportDialog = CreateExportDialog(this);
    QAction* exportSong = FFileMenu->addAction(tr("&Export Song as WAV..."));
    exportSong->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exportSong, &QAction::triggered, this,
            [this] { RunHandler([this] { ExportSong(*FExportDialog, SongPatterns, SongSounds); }); });
    FFileMenu->addSeparator();
    QAction* quit = FFileMenu->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    FEditMenu = menuBar()->addMenu(tr("&Edit"));
    AddFormAction(FEditMenu, tr("&Pause"), QKeySequence(), &TForm1::Button1Click, FForm->Button1);
    AddFormAction(FEditMenu, tr("&Clear Song"), QKeySequence(), &TForm1::Button4Click,
                  FForm->Button4);
    FEditMenu->addSeparator();
    AddFormAction(FEditMenu, tr("Track &Sound..."), QKeySequence(Qt::CTRL | Qt::Key_T),
                  &TForm1::TrackSoundClick, FForm);

    FPlayMenu = menuBar()->addMenu(tr("&Play"));
    AddFormAction(FPlayMenu, tr("Play &Song"), QKeySequence(Qt::Key_F5), &TForm1::PlaySongClick,
                  FForm);
    AddFormAction(FPlayMenu, tr("Play one &Track"), QKeySequence(Qt::Key_F6), &TForm1::Button6Click,
                  FForm->Button6);
    AddFormAction(FPlayMenu, tr("&Stop"), QKeySequence(Qt::Key_F8), &TForm1::Button7Click,
                  FForm->Button7);

    FHelpMenu = menuBar()->addMenu(tr("&Help"));
    connect(FHelpMenu->addAction(tr("&Keys")), &QAction::triggered, this,
            [this] { QMessageBox::information(this, tr("Keys"), KeysText()); });
    connect(FHelpMenu->addAction(tr("&About")), &QAction::triggered, this,
            [this] { QMessageBox::about(this, tr("About"), AboutText()); });
}

QString MainWindow::KeysText() const {
    QStringList lines;
    for (QMenu* menu : {FFileMenu, FEditMenu, FPlayMenu, FHelpMenu})
        for (const QAction* action : menu->actions())
            if (!action->shortcut().isEmpty())
                lines << action->shortcut().toString(QKeySequence::NativeText) +
                             QStringLiteral("\t") + action->text().remove(QLatin1Char('&'));
    lines << TTrackerKeys::HelpLines();
    lines << tr("Click a key\tsound the note and enter it at the edit point");
    lines << tr("Click a cell\tmove the edit point there and choose its track");
    lines << tr("Double-click a track\tshape its sound (Track Sound...)");
    return lines.join(QLatin1Char('\n'));
}

QString MainWindow::AboutText() {
    return tr("%1, version %2\n\nWrite four-track melodies step by step, hear them and save them "
              "as \".snd\" files.")
        .arg(WindowTitle(), QStringLiteral(QMV_VERSION));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QCloseEvent formEvent;
    QCoreApplication::sendEvent(FForm, &formEvent);
    QMainWindow::closeEvent(event);
}
