#pragma once
// Keeps unsaved work from being lost: when the window that holds the form is asked to close
// (its close button, the window manager, a quit command) while the song differs from the file
// last loaded or saved, it asks "Save changes to the song?" (SaveQuestion.h). Save saves as the
// plain save does and closes only when that succeeded; Discard closes; Cancel, or closing the
// question, keeps the window open. A song that was never changed closes without a question.

#include <QObject>
#include <QPointer>

class TForm1;

class TCloseQuestion : public QObject {
  public:
    explicit TCloseQuestion(TForm1& form);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Watches the close of the form's window, which changes when the form is put into another.
    void WatchWindow();
    bool MayClose();

    TForm1& FForm;
    QPointer<QWidget> FWindow;
};
