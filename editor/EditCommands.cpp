/*
 * Makes the form's undo, redo, save and end-track actions and places them, with the block and
 * transpose actions, in the window's menus. CreateEditCommands has to run before AddEditCommands,
 * which uses the history and the actions it sets. The actions belong to the form as well as to the
 * menus, so a shortcut and a menu entry trigger the same object.
 */
#include "EditCommands.h"

#include "CloseQuestion.h"
#include "HandlerGuard.h"
#include "MainWindow.h"
#include "SongHistory.h"
#include "TrackerKeys.h"
#include "WindowTitle.h"

#include <QAction>

namespace {

// Compares the text without its '&' mnemonics, so text must be given without them. With no match
// the null result makes insertAction append at the menu's end.
QAction* FindAction(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    return nullptr;
}

} // namespace

void TForm1::CreateEditCommands() {
    History = new TSongHistory(*this);
    TrackerKeys = new TTrackerKeys(*this);
    new TCloseQuestion(*this);

    // The stack itself enables these two actions only while there is something to undo or redo.
    UndoAction = History->Stack().createUndoAction(this, QStringLiteral("&Undo"));
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction = History->Stack().createRedoAction(this, QStringLiteral("&Redo"));
    RedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    SaveAction = new QAction(QStringLiteral("&Save"), this);
    SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    EndTrackAction = new QAction(QStringLiteral("&End the Track Here"), this);
    // Delete turns steps into rests; ending the track takes Ctrl with it.
    EndTrackAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // The handler gets the action as its sender and runs inside RunHandler, like the form's other
    // guarded handlers.
    const auto bind = [this](QAction* action, void (TForm1::*handler)(QObject*)) {
        connect(action, &QAction::triggered, this,
                [this, action, handler] { RunHandler([&] { (this->*handler)(action); }); });
    };
    bind(SaveAction, &TForm1::SaveClick);
    bind(EndTrackAction, &TForm1::EndTrackClick);
    // The shortcuts work while the form's window is active, with or without a menu showing them.
    addActions({UndoAction, RedoAction, SaveAction, EndTrackAction});
}

void TForm1::EndTrackClick(QObject*) {
    // The checks sit inside the recorded function, so a return there leaves both song and grid
    // untouched.
    History->Record(QStringLiteral("End the Track"), [this] {
        const int t = RadioGroup1->ItemIndex();
        // Step 255 does not exist, so there is nothing to end.
        if (t < 0 || t >= TrackCount || EditPoint >= StepCount)
            return;
        // Song and grid are written together to stay in step. Grid cells are one further on both
        // ways: step 3 of track 0 is cell (4, 1).
        for (int i = EditPoint; i < StepCount; ++i) {
            SongPatterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = EndMark;
            StringGrid1->SetCells(i + 1, t + 1, QStringLiteral("255"));
        }
    });
}

void AddEditCommands(MainWindow& window) {
    TForm1* form = window.Form();
    window.FileMenu()->insertAction(
        FindAction(window.FileMenu(), QStringLiteral("Save to File...")), form->SaveAction);
    QMenu* edit = window.EditMenu();
    // Taken before anything is inserted, so undo, redo and the separator land in that order ahead
    // of it. An empty menu gives null, and they are then appended in the same order.
    QAction* first = edit->actions().value(0);
    edit->insertAction(first, form->UndoAction);
    edit->insertAction(first, form->RedoAction);
    edit->insertSeparator(first);
    edit->addAction(form->EndTrackAction);

    // Qt shows "[*]" as an asterisk only while the window is marked modified, which the connection
    // below sets whenever the stack leaves its clean state.
    window.setWindowTitle(WindowTitle() + QStringLiteral("[*]"));
    // The form as the context: the stack it owns is cleared, and says so, while the window is
    // already being destroyed.
    QObject::connect(&form->History->Stack(), &QUndoStack::cleanChanged, form,
                     [&window](bool clean) { window.setWindowModified(!clean); });
}

// Everything here is appended, so the order of the calls decides the menu's layout: run after
// AddEditCommands, these entries follow the end-track action.
void AddBlockCommands(MainWindow& window) {
    TForm1* form = window.Form();
    QMenu* edit = window.EditMenu();
    edit->addSeparator();
    edit->addActions({form->CutAction, form->CopyAction, form->PasteAction, form->ClearAction,
                      form->SelectAllAction});
    edit->addSeparator();
    edit->addActions(
        {form->InsertAction, form->InsertAllAction, form->RemoveAction, form->RemoveAllAction});
    QMenu* transpose = edit->addMenu(QObject::tr("Trans&pose"));
    transpose->addActions({form->SemitoneUpAction, form->SemitoneDownAction, form->OctaveUpAction,
                           form->OctaveDownAction});
}
