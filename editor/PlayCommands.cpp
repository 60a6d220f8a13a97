/*
 * Adds play entries to the window's Play menu and makes Space start or stop playing.
 * AddPlayCommands places its first entries by the text of entries already there, so the menu has
 * to be filled before it runs; it then hangs a SpaceKey filter on the form. Menu entries and Space
 * alike end in handlers of the form, called through RunHandler.
 */
#include "PlayCommands.h"

#include "HandlerGuard.h"
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

QAction* FindAction(const QMenu* menu, const QString& text) {
    // text() returns a copy, so stripping the mark leaves the action's own key alone: "Play one
    // &Track" is found as "Play one Track".
    for (QAction* action : menu->actions())
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    return nullptr;
}

// Space for the grid, the track choice and the form itself, which the keys the other controls
// leave reach.
class SpaceKey : public QObject {
  public:
    explicit SpaceKey(TForm1& form) : QObject(&form), FForm(form) {
        FForm.installEventFilter(this);
        FForm.StringGrid1->installEventFilter(this);
        for (int i = 0; i < FForm.RadioGroup1->ItemCount(); ++i)
            FForm.RadioGroup1->Item(i)->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || InNumberBox())
            return false;
        // A held key repeats. The repeats are swallowed but do nothing, or holding Space would
        // start and stop by turns.
        if (!key->isAutoRepeat())
            RunHandler([this] { FForm.PlayOrStopClick(&FForm); });
        return true;
    }

  private:
    bool InNumberBox() const {
        const QWidget* focus = QApplication::focusWidget();
        for (const QWidget* box :
             {static_cast<QWidget*>(FForm.Edit1), static_cast<QWidget*>(FForm.CSpinEdit1)})
            if (focus != nullptr && (focus == box || box->isAncestorOf(focus)))
                return true;
        return false;
    }

    TForm1& FForm;
};

} // namespace

void AddPlayCommands(MainWindow& window) {
    TForm1* form = window.Form();
    QMenu* play = window.PlayMenu();
    const auto add = [&](const QString& text, const QKeySequence& keys, const QString& before,
                         void (TForm1::*handler)(QObject*)) {
        auto* action = new QAction(text, play);
        action->setShortcut(keys);
        // With no action found, insertAction gets null and appends to the end. Two entries placed
        // before the same one stand in the order of the calls.
        play->insertAction(FindAction(play, before), action);
        QObject::connect(action, &QAction::triggered, form,
                         [form, handler] { RunHandler([&] { (form->*handler)(form); }); });
        return action;
    };
    add(QObject::tr("Play Song from &Here"), QKeySequence(Qt::SHIFT | Qt::Key_F5),
        QStringLiteral("Play one Track"), &TForm1::PlaySongFromHereClick);
    add(QObject::tr("Play Track from H&ere"), QKeySequence(Qt::SHIFT | Qt::Key_F6),
        QStringLiteral("Stop"), &TForm1::PlayTrackFromHereClick);
    add(QObject::tr("Play Sele&ction"), QKeySequence(Qt::Key_F7), QStringLiteral("Stop"),
        &TForm1::PlaySelectionClick);

    play->addSeparator();
    QAction* loop = play->addAction(QObject::tr("&Loop"));
    loop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    loop->setCheckable(true);
    loop->setChecked(form->SongPlayer1->Loop());
    // Connected after the mark is set from the player, so that setting it does not call SetLoop.
    QObject::connect(loop, &QAction::toggled, form,
                     [form](bool on) { form->SongPlayer1->SetLoop(on); });

    // The form is the filter's QObject parent and deletes it.
    new SpaceKey(*form);
}

QStringList PlayKeysHelpLines() {
    return {QObject::tr("Space\tPlay Song from the edit point, or stop what plays")};
}
