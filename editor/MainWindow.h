#pragma once
// The editor's top-level window: a menu bar above the song form TForm1, which keeps every
// position of its layout as the central widget. Every command of the form is also an action in
// the menus, calling the same handler as its button; other parts of the editor add their actions
// through the menu accessors. The menu bar's corner holds the notice of the sound output, so that
// nothing is added below or beside the form.

#include "EditNotice.h"
#include "Mainfrm.h"
#include "SoundNotice.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>

class MainWindow : public QMainWindow {
  public:
    explicit MainWindow(QWidget* parent = nullptr);

    TForm1* Form() const { return FForm; }
    QMenu* FileMenu() const { return FFileMenu; }
    QMenu* EditMenu() const { return FEditMenu; }
    QMenu* PlayMenu() const { return FPlayMenu; }
    QMenu* HelpMenu() const { return FHelpMenu; }
    // "No sound output" and "Sound is back", in the menu bar's corner.
    SoundNotice* Notice() const { return FNotice; }
    // Why an editing command changed nothing, beside the sound notice.
    EditNotice* EditMessages() const { return FEditNotice; }
    // The dialog of "Export Song as WAV...".
    QFileDialog* ExportDialog() const { return FExportDialog; }

    // The rows of Help > Keys: every shortcut of the menus (all keys of a command, comma
    // separated) with its command, then the keys and clicks that no menu shows.
    QList<QPair<QString, QString>> KeyRows() const;
    // The rows as text, one a line, the keys and the command separated by a tab.
    QString KeysText() const;
    // The rows as a table of two columns, which Help > Keys shows.
    QString KeysTable() const;
    // Help > Keys.
    void ShowKeys();
    // The text of Help > About, with the program's version.
    static QString AboutText();

  protected:
    // Closing the window ends a preview that is running, as closing the form does.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Adds an action named text with shortcut keys to menu that runs handler of the form, with
    // sender as the handler's Sender.
    QAction* AddFormAction(QMenu* menu, const QString& text, const QKeySequence& keys,
                           void (TForm1::*handler)(QObject*), QObject* sender);
    void CreateMenus();

    TForm1* FForm = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FEditMenu = nullptr;
    QMenu* FPlayMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QFileDialog* FExportDialog = nullptr;
    SoundNotice* FNotice = nullptr;
    EditNotice* FEditNotice = nullptr;
};
