#include "MainWindow.h"

#include "HandlerGuard.h"
#include "SongHistory.h"
#include "TrackerKeys.h"
#include "WindowTitle.h"

#include <QCloseEvent>
#include <QMenuBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(WindowTitle() + QStringLiteral("[*]"));
    FForm = new TForm1(this);
    setCentralWidget(FForm);
    CreateFileMenu();
    CreateEditMenu();
    CreatePlayMenu();
    CreateHelpMenu();
    FNotice = new SoundNotice(menuBar());
    menuBar()->setCornerWidget(FNotice, Qt::TopRightCorner);
    // The song's modified state, as a mark after the caption while the song is unsaved. The form
    // as the context: the stack it owns is cleared, and says so, while the window is already
    // being destroyed.
    connect(&FForm->History->Stack(), &QUndoStack::cleanChanged, FForm,
            [this](bool clean) { setWindowModified(!clean); });
    // The form keeps its size; the window grows by the menu bar above it.
    resize(TForm1::ClientWidth, TForm1::ClientHeight + menuBar()->sizeHint().height());
    move(247, 245);
}

QList<QKeySequence> MainWindow::StandardKeys(QKeySequence::StandardKey standard,
                                             const QList<QKeySequence>& listed) {
    QList<QKeySequence> keys = listed;
    for (const QKeySequence& key : QKeySequence::keyBindings(standard))
        if (!keys.contains(key))
            keys << key;
    return keys;
}

QAction* MainWindow::AddAction(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                               const std::function<void()>& handler) {
    // The window owns the action, so that its shortcut works while the window is active.
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    menu->addAction(action);
    if (handler)
        connect(action, &QAction::triggered, this, [handler] { RunHandler(handler); });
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

QString MainWindow::KeysText() const {
    QStringList lines;
    for (const QAction* title : menuBar()->actions())
        if (const QMenu* menu = title->menu())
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
