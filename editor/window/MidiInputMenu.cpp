/*
 * Connects MIDI input to the song form and offers the choice of its source. Events go from the
 * input to the key handler, whose notices appear through the window's edit notice, so the form and
 * that notice must exist before the submenu is made. Choosing an entry selects it in the input,
 * stores it and makes the entries afresh. A change of sources refills the menu too, and the check
 * mark is each time worked out from the input's own selection.
 */
#include "MainWindow.h"

#include "MidiKeys.h"

#include <QActionGroup>
#include <QSet>
#include <QSettings>

// Play > MIDI Input: "All Inputs", "None" and every MIDI source by name, one checked. The choice
// is kept in the editor's settings; a chosen source that is not there is listed all the same,
// and taken up whenever it appears.

namespace {

const QString SelectionKey = QStringLiteral("MidiInput/Selection");
const QString SourceKey = QStringLiteral("MidiInput/Source");
const QString AllValue = QStringLiteral("All");
const QString NoneValue = QStringLiteral("None");
const QString SourceValue = QStringLiteral("Source");

// ~/.config/qmv-editor/qmv-editor.ini, as the recent files.
class Settings : public QSettings {
  public:
    Settings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qmv-editor"),
                    QStringLiteral("qmv-editor")) {}
};

// name as a menu caption: its ampersands shown as themselves, its first letter not yet taken
// underlined.
QString Caption(const QString& name, QSet<QChar>& taken) {
    // With a and n taken, "A&B" becomes "A&&&B": A is passed over, the ampersand is doubled, and B
    // gets the mark and joins taken. A name with no free letter or digit is left without a mark.
    QString caption;
    bool marked = false;
    for (const QChar c : name) {
        if (!marked && c.isLetterOrNumber() && !taken.contains(c.toLower())) {
            taken.insert(c.toLower());
            caption += QLatin1Char('&');
            marked = true;
        }
        caption += c == QLatin1Char('&') ? QStringLiteral("&&") : QString(c);
    }
    return caption;
}

} // namespace

void MainWindow::CreateMidiInputMenu(QMenu* play) {
    play->addSeparator();
    FMidiInputMenu = play->addMenu(tr("MIDI &Input"));
    FMidiInput = new midi::TMidiInput(this);
    FMidiKeys = new TMidiKeys(*FForm);
    FMidiKeys->OnNotice = [this](const QString& text) { FEditNotice->Show(text); };
    FMidiInput->OnEvent = [this](const midi::TMidiEvent& event) { FMidiKeys->Take(event); };
    FMidiInput->OnSourcesChanged = [this] { FillMidiInputMenu(); };

    Settings settings;
    // With nothing stored this reads as All. All, like a word not known here, calls no Select and
    // leaves the input at its initial selection.
    const QString selection = settings.value(SelectionKey, AllValue).toString();
    if (selection == NoneValue) {
        FMidiInput->Select(midi::TMidiInput::TSelection::None);
    } else if (selection == SourceValue) {
        FMidiInput->Select(midi::TMidiInput::TSelection::One, settings.value(SourceKey).toString());
    }
    FillMidiInputMenu();
}

void MainWindow::FillMidiInputMenu() {
    FMidiInputMenu->clear();
    auto* group = new QActionGroup(FMidiInputMenu);
    const auto add = [&](const QString& caption, bool checked, midi::TMidiInput::TSelection kind,
                         const QString& source) {
        QAction* action = FMidiInputMenu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(checked);
        group->addAction(action);
        // triggered comes from the user's choice and not from setChecked, so refilling the menu
        // neither selects a source again nor writes the settings.
        connect(action, &QAction::triggered, this, [this, kind, source] {
            FMidiInput->Select(kind, source);
            Settings settings;
            settings.setValue(SelectionKey, kind == midi::TMidiInput::TSelection::All ? AllValue
                                            : kind == midi::TMidiInput::TSelection::None
                                                ? NoneValue
                                                : SourceValue);
            settings.setValue(SourceKey, source);
            FillMidiInputMenu();
        });
    };
    using TSelection = midi::TMidiInput::TSelection;
    const TSelection selection = FMidiInput->Selection();
    add(tr("&All Inputs"), selection == TSelection::All, TSelection::All, {});
    add(tr("&None"), selection == TSelection::None, TSelection::None, {});
    QStringList sources = FMidiInput->Sources();
    // Without this entry an absent chosen source would leave the menu with nothing checked.
    if (selection == TSelection::One && !sources.contains(FMidiInput->Chosen())) {
        sources << FMidiInput->Chosen();
    }
    if (!sources.isEmpty()) {
        FMidiInputMenu->addSeparator();
    }
    // The letters of the two fixed entries are taken from the start, so a source "Nano" is marked
    // at its o.
    QSet<QChar> taken{QLatin1Char('a'), QLatin1Char('n')};
    for (const QString& source : sources) {
        add(Caption(source, taken), selection == TSelection::One && source == FMidiInput->Chosen(),
            TSelection::One, source);
    }
}
