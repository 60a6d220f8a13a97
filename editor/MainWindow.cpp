#include "MainWindow.h"

#include "EditCommands.h"
#include "HandlerGuard.h"
#include "SongExport.h"
#include "TrackerKeys.h"
#include "WindowTitle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <functional>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(WindowTitle());
    FForm = new TForm1(this);
    setCentralWidget(FForm);
    CreateMenus();
    auto* corner = new QWidget(menuBar());
    auto* notices = new QHBoxLayout(corner);
    notices->setContentsMargins(0, 0, 0, 0);
    FEditNotice = new EditNotice(corner);
    FNotice = new SoundNotice(corner);
    notices->addWidget(FEditNotice);
    notices->addWidget(FNotice);
    menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
    FForm->OnNotice = [this](const QString& text) { FEditNotice->Show(text); };
    AddEditCommands(*this);
    AddBlockCommands(*this);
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
            [this] { RunHandler([this] { ExportSong(*FExportDialog, SongPatterns); }); });
    FFileMenu->addSeparator();
    QAction* quit = FFileMenu->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    FEditMenu = menuBar()->addMenu(tr("&Edit"));
    AddFormAction(FEditMenu, tr("&Pause"), QKeySequence(), &TForm1::Button1Click, FForm->Button1);
    AddFormAction(FEditMenu, tr("&Clear Song"), QKeySequence(), &TForm1::Button4Click,
                  FForm->Button4);

    FPlayMenu = menuBar()->addMenu(tr("&Play"));
    AddFormAction(FPlayMenu, tr("Play &Song"), QKeySequence(Qt::Key_F5), &TForm1::PlaySongClick,
                  FForm);
    AddFormAction(FPlayMenu, tr("Play one &Track"), QKeySequence(Qt::Key_F6), &TForm1::Button6Click,
                  FForm->Button6);
    AddFormAction(FPlayMenu, tr("&Stop"), QKeySequence(Qt::Key_F8), &TForm1::Button7Click,
                  FForm->Button7);

    FHelpMenu = menuBar()->addMenu(tr("&Help"));
    connect(FHelpMenu->addAction(tr("&Keys")), &QAction::triggered, this, [this] { ShowKeys(); });
    connect(FHelpMenu->addAction(tr("&About")), &QAction::triggered, this,
            [this] { QMessageBox::about(this, tr("About"), AboutText()); });
}

QList<QPair<QString, QString>> MainWindow::KeyRows() const {
    QList<QPair<QString, QString>> rows;
    const std::function<void(const QMenu*)> addMenu = [&](const QMenu* menu) {
        for (const QAction* action : menu->actions()) {
            if (action->menu() != nullptr) {
                addMenu(action->menu());
                continue;
            }
            QStringList keys;
            for (const QKeySequence& shortcut : action->shortcuts())
                keys << shortcut.toString(QKeySequence::NativeText);
            if (!keys.isEmpty())
                rows.append(
                    {keys.join(QStringLiteral(", ")), action->text().remove(QLatin1Char('&'))});
        }
    };
    for (QMenu* menu : {FFileMenu, FEditMenu, FPlayMenu, FHelpMenu})
        addMenu(menu);
    for (const QString& line : TTrackerKeys::HelpLines())
        rows.append({line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1)});
    rows.append(
        {tr("Arrows"), tr("move the edit point a step, or choose the track above or below")});
    rows.append({tr("Home, End"), tr("go to step 0, or to the end of the selected track")});
    rows.append(
        {tr("Shift+Arrows, Shift+Home, Shift+End"), tr("select steps from the edit point")});
    rows.append({tr("Click a key"), tr("sound the note and enter it at the edit point")});
    rows.append({tr("Click a cell"), tr("move the edit point there and choose its track")});
    rows.append({tr("Shift+click, drag"), tr("select the steps between two cells")});
    return rows;
}

QString MainWindow::KeysText() const {
    QStringList lines;
    for (const auto& [keys, text] : KeyRows())
        lines << keys + QStringLiteral("\t") + text;
    return lines.join(QLatin1Char('\n'));
}

QString MainWindow::KeysTable() const {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    for (const auto& [keys, text] : KeyRows())
        html += QStringLiteral("<tr><td style=\"white-space:nowrap; padding-right:16px\"><b>%1</b>"
                               "</td><td>%2</td></tr>")
                    .arg(keys.toHtmlEscaped(), text.toHtmlEscaped());
    return html + QStringLiteral("</table>");
}

void MainWindow::ShowKeys() {
    QMessageBox box(QMessageBox::Information, tr("Keys"), KeysTable(), QMessageBox::Ok, this);
    box.setTextFormat(Qt::RichText);
    box.exec();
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
