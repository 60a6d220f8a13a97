#include "CloseQuestion.h"
#include "HandlerGuard.h"
#include "Mainfrm.h"
#include "SongHistory.h"
#include "TrackerKeys.h"

#include <QAction>

void TForm1::CreateEditCommands() {
    History = new TSongHistory(*this);
    TrackerKeys = new TTrackerKeys(*this);
    new TCloseQuestion(*this);

    UndoAction = History->Stack().createUndoAction(this, QStringLiteral("&Undo"));
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction = History->Stack().createRedoAction(this, QStringLiteral("&Redo"));
    RedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    SaveAction = new QAction(QStringLiteral("&Save"), this);
    SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    EndTrackAction = new QAction(QStringLiteral("&End the Track Here"), this);
    EndTrackAction->setShortcut(QKeySequence(Qt::Key_Delete));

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
    History->Record(QStringLiteral("End the Track"), [this] {
        const int t = RadioGroup1->ItemIndex();
        // Step 255 does not exist, so there is nothing to end.
        if (t < 0 || t >= TrackCount || EditPoint >= StepCount)
            return;
        for (int i = EditPoint; i < StepCount; ++i) {
            SongPatterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = EndMark;
            StringGrid1->SetCells(i + 1, t + 1, QStringLiteral("255"));
        }
    });
}
