#include "MainWindow.h"

#include "Accessibility.h"
#include "HandlerGuard.h"
#include "KeysDialog.h"
#include "MidiKeys.h"
#include "NoticeCorner.h"
#include "SongDrop.h"
#include "SongHistory.h"
#include "SpaceKey.h"
#include "TrackerKeys.h"
#include "WindowTitle.h"

#include <QMessageBox>

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    InstallEditorAccessibility();
    setWindowTitle(WindowTitle() + QStringLiteral("[*]"));
    FForm = new TForm1(this);
    FForm->History->OnFileName = [this] { ShowSongFile(); };
    setCentralWidget(FForm);
    CreateFileMenu();
    CreateEditMenu();
    CreatePlayMenu();
    CreateHelpMenu();
    // The notice corner: why an editing command changed nothing, and the sound output's notice.
    auto* corner = new NoticeCorner(menuBar());
    FEditNotice = new EditNotice(corner);
    FNotice = new SoundNotice(corner);
    corner->AddNotice(FEditNotice);
    corner->AddNotice(FNotice);
    menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
    FForm->OnNotice = [this](const QString& text) { FEditNotice->Show(text); };
    CreateMidiInputMenu(FPlayMenu);
    // The song's modified state, as a mark after the caption while the song is unsaved. The form
    // as the context: the stack it owns is cleared, and says so, while the window is already
    // being destroyed.
    connect(&FForm->History->Stack(), &QUndoStack::cleanChanged, FForm,
            [this](bool clean) { setWindowModified(!clean); });
    // A Tone Length being typed is a change before its editing ends and it becomes a step.
    connect(FForm->Edit1, &QLineEdit::textChanged, FForm,
            [this] { setWindowModified(!FForm->History->IsClean()); });
    new TSongDrop(*this, *FForm);
    // The form keeps its size; the window grows by the menu bar above it.
    resize(TForm1::ClientWidth, TForm1::ClientHeight + menuBar()->sizeHint().height());
    move(247, 245);
}

void MainWindow::ShowSongFile() {
    const QString path = QFile::decodeName(QByteArray::fromStdString(FForm->History->FileName()));
    setWindowFilePath(path);
    // The file's name first, as desktop programs show it, so that two editors can be told apart.
    setWindowTitle(
        path.isEmpty()
            ? WindowTitle() + QStringLiteral("[*]")
            : QStringLiteral("%1[*] \u2014 %2").arg(QFileInfo(path).fileName(), WindowTitle()));
}

QList<QKeySequence> MainWindow::StandardKeys(QKeySequence::StandardKey standard,
                                             const QList<QKeySequence>& listed) {
    QList<QKeySequence> keys = listed;
    for (const QKeySequence& key : QKeySequence::keyBindings(standard)) {
        if (!keys.contains(key)) {
            keys << key;
        }
    }
    return keys;
}

QAction* MainWindow::AddAction(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                               const std::function<void()>& handler) {
    // The window owns the action, so that its shortcut works while the window is active.
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    menu->addAction(action);
    if (handler) {
        connect(action, &QAction::triggered, this, [handler] { RunHandler(handler); });
    }
    return action;
}

QAction* MainWindow::AddFormAction(QMenu* menu, const QString& text,
                                   const QList<QKeySequence>& keys,
                                   void (TForm1::*handler)(QObject*), QObject* sender) {
    QAction* action = AddAction(menu, text, keys, nullptr);
    QObject* from = sender != nullptr ? sender : action;
    // Each lambda holds its own copies: an inner [&] that reached the window through the outer
    // lambda's capture read a wrong object in the sanitizer build.
    TForm1* form = FForm;
    connect(action, &QAction::triggered, this, [form, handler, from] {
        RunHandler([form, handler, from] { (form->*handler)(from); });
    });
    return action;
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
            for (const QKeySequence& shortcut : action->shortcuts()) {
                keys << shortcut.toString(QKeySequence::NativeText);
            }
            // Undo and Redo name the step they would take; the table names the command.
            const QString text = action == FEdit.Undo   ? tr("Undo")
                                 : action == FEdit.Redo ? tr("Redo")
                                                        : action->text().remove(QLatin1Char('&'));
            if (!keys.isEmpty()) {
                rows.append({keys.join(QStringLiteral(", ")), text});
            }
        }
    };
    for (QMenu* menu : {FFileMenu, FEditMenu, FPlayMenu, FHelpMenu}) {
        addMenu(menu);
    }
    for (const QString& line :
         TSpaceKey::HelpLines() + TTrackerKeys::HelpLines() + TMidiKeys::HelpLines()) {
        rows.append({line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1)});
    }
    rows.append(
        {tr("Arrows"), tr("move the edit point a step, or choose the track above or below")});
    rows.append({tr("Home, End"), tr("go to step 0, or to the end of the selected track")});
    rows.append(
        {tr("Shift+Arrows, Shift+Home, Shift+End"), tr("select steps from the edit point")});
    rows.append({tr("Click a key"), tr("sound the note and enter it at the edit point")});
    rows.append({tr("Click a cell"), tr("move the edit point there and choose its track")});
    rows.append({tr("Shift+click, drag"), tr("select the steps between two cells")});
    rows.append({tr("Double-click a track"), tr("shape its sound (Track Sound...)")});
    // The window without a mouse.
    rows.append({tr("Tab, Shift+Tab"),
                 tr("go from control to control; the on-screen keyboard is one stop")});
    rows.append({tr("Left, Right, Home, End on a key"), tr("move along the on-screen keyboard")});
    rows.append({tr("Space, Enter on a key"), tr("press it: sound the note and enter it")});
    return rows;
}

QString MainWindow::KeysText() const {
    QStringList lines;
    for (const auto& [keys, text] : KeyRows()) {
        lines << keys + QStringLiteral("\t") + text;
    }
    return lines.join(QLatin1Char('\n'));
}

void MainWindow::ShowKeys() {
    KeysDialog dialog(KeyRows(), this);
    dialog.exec();
}

QString MainWindow::AboutText() {
    return tr("%1, version %2\n\nWrite four-track melodies step by step, hear them, save them as "
              "\".snd\" files and take them to and from other music programs as MIDI files.")
        .arg(WindowTitle(), QStringLiteral(QMV_VERSION));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QCloseEvent formEvent;
    QCoreApplication::sendEvent(FForm, &formEvent);
    QMainWindow::closeEvent(event);
}
