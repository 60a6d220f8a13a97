#pragma once
// The editor's top-level window: a menu bar above the song form TForm1, which keeps every
// position of its layout as the central widget. Every command of the form is also an action in
// the menus, calling the same handler as its button. Each menu is made, with all of its actions,
// by its own Create function (FileMenu.cpp, EditMenu.cpp, PlayMenu.cpp, HelpMenu.cpp); the
// actions are kept below, one member each, so that nothing looks one up by its caption. The menu
// bar's corner holds the notice of the sound output, so that nothing is added below or beside the
// form.

#include "EditNotice.h"
#include "Mainfrm.h"
#include "MidiInput.h"
#include "SoundNotice.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <functional>

class TMidiKeys;

class MainWindow : public QMainWindow {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

  public:
    // The actions of each menu, in their order there.
    struct TFileActions {
        QAction* Load = nullptr;
        // The songs last loaded or saved, filled each time it opens (RecentFiles.h).
        QMenu* OpenRecent = nullptr;
        QAction* Save = nullptr;
        QAction* SaveAs = nullptr;
        QAction* ExportSong = nullptr;
        QAction* ExportTracks = nullptr;
        QAction* ExportMidi = nullptr;
        QAction* ImportMidi = nullptr;
        QAction* Quit = nullptr;
    };
    struct TEditActions {
        QAction* Undo = nullptr;
        QAction* Redo = nullptr;
        QAction* Pause = nullptr;
        QAction* ClearSong = nullptr;
        QAction* EndTrack = nullptr;
        QAction* Cut = nullptr;
        QAction* Copy = nullptr;
        QAction* Paste = nullptr;
        QAction* Delete = nullptr;
        QAction* SelectAll = nullptr;
        QAction* InsertStep = nullptr;
        QAction* InsertStepAll = nullptr;
        QAction* RemoveStep = nullptr;
        QAction* RemoveStepAll = nullptr;
        // In the submenu Transpose.
        QAction* SemitoneUp = nullptr;
        QAction* SemitoneDown = nullptr;
        QAction* OctaveUp = nullptr;
        QAction* OctaveDown = nullptr;
        QAction* TrackSound = nullptr;
    };
    struct TPlayActions {
        QAction* PlaySong = nullptr;
        QAction* PlaySongFromHere = nullptr;
        QAction* PlayTrack = nullptr;
        QAction* PlayTrackFromHere = nullptr;
        QAction* PlaySelection = nullptr;
        QAction* Stop = nullptr;
        QAction* Loop = nullptr;
        QAction* MuteTrack = nullptr;
        QAction* SoloTrack = nullptr;
    };
    struct THelpActions {
        QAction* Keys = nullptr;
        QAction* About = nullptr;
    };

    explicit MainWindow(QWidget* parent = nullptr);

    TForm1* Form() const { return FForm; }
    QMenu* FileMenu() const { return FFileMenu; }
    QMenu* EditMenu() const { return FEditMenu; }
    QMenu* PlayMenu() const { return FPlayMenu; }
    QMenu* HelpMenu() const { return FHelpMenu; }
    const TFileActions& FileActions() const { return FFile; }
    const TEditActions& EditActions() const { return FEdit; }
    const TPlayActions& PlayActions() const { return FPlay; }
    const THelpActions& HelpActions() const { return FHelp; }
    // Play > MIDI Input and the MIDI input it chooses the sources of (MidiInputMenu.cpp).
    QMenu* MidiInputMenu() const { return FMidiInputMenu; }
    midi::TMidiInput* MidiInput() const { return FMidiInput; }
    TMidiKeys* MidiKeys() const { return FMidiKeys; }
    // "No sound output" and "Sound is back", in the menu bar's corner.
    SoundNotice* Notice() const { return FNotice; }
    // Why an editing command changed nothing, beside the sound notice.
    EditNotice* EditMessages() const { return FEditNotice; }
    // The dialog of "Export Song as WAV...".
    QFileDialog* ExportDialog() const { return FExportDialog; }
    // The dialog of "Export Tracks...".
    QFileDialog* TracksExportDialog() const { return FTracksExportDialog; }
    // The dialogs of "Export Song as MIDI..." and "Import MIDI...".
    QFileDialog* MidiExportDialog() const { return FMidiExportDialog; }
    QFileDialog* MidiImportDialog() const { return FMidiImportDialog; }

    // The rows of Help > Keys: every shortcut of the menus (all keys of a command, comma
    // separated) with its command, then the keys and clicks that no menu shows.
    QList<QPair<QString, QString>> KeyRows() const;
    // The rows as text, one a line, the keys and the command separated by a tab.
    QString KeysText() const;
    // Help > Keys: the rows in a table of two columns.
    void ShowKeys();
    // The text of Help > About, with the program's version.
    static QString AboutText();

    // The keys of an action that has a standard key: listed first, in their order (the first is
    // the one the menu shows), then the platform's bindings of standard that listed lacks.
    static QList<QKeySequence> StandardKeys(QKeySequence::StandardKey standard,
                                            const QList<QKeySequence>& listed);

    // The title: "tune.snd — Q-MV Soundfile Editor" for a song with its file (setWindowFilePath
    // too), "Q-MV Soundfile Editor" for a new one, each with the mark of unsaved changes.
    void ShowSongFile();

  protected:
    // Closing the window ends a preview that is running, as closing the form does.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Adds to menu an action with caption text and shortcuts keys that runs handler; an
    // exception from it is shown in the error box.
    QAction* AddAction(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                       const std::function<void()>& handler);
    // Adds an action that runs handler of the form, as its button does, with sender as the
    // handler's Sender (the action itself when sender is null).
    QAction* AddFormAction(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                           void (TForm1::*handler)(QObject*), QObject* sender = nullptr);
    // Each makes its menu and every action in it.
    void CreateFileMenu();
    void CreateEditMenu();
    void CreatePlayMenu();
    void CreateHelpMenu();
    // The submenu of Play that chooses the MIDI sources, and its entries made afresh.
    void CreateMidiInputMenu(QMenu* play);
    void FillMidiInputMenu();

    TForm1* FForm = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FEditMenu = nullptr;
    QMenu* FPlayMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    TFileActions FFile;
    TEditActions FEdit;
    TPlayActions FPlay;
    THelpActions FHelp;
    QFileDialog* FExportDialog = nullptr;
    QFileDialog* FTracksExportDialog = nullptr;
    QFileDialog* FMidiExportDialog = nullptr;
    QFileDialog* FMidiImportDialog = nullptr;
    SoundNotice* FNotice = nullptr;
    EditNotice* FEditNotice = nullptr;
    QMenu* FMidiInputMenu = nullptr;
    midi::TMidiInput* FMidiInput = nullptr;
    TMidiKeys* FMidiKeys = nullptr;
};
