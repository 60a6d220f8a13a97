#pragma once
// Keeps a recovery copy of the window's song while it has unsaved changes, so that a crash, a
// kill or a lost session costs nothing: at most Delay milliseconds after a change (a step of
// undo, a redo, a typed Tone Length), the whole song is written to a copy of this window's own
// in the recovery folder (RecoveryFolder.h), with the one replace of a save. The copy goes when
// the song is clean again (a save, undo back to the saved state) and when the window closes with
// nothing unsaved; it stays when the process ends any other way. A copy that cannot be written
// is said once, in a box that does not stop the window.
//
// At start, OfferCopies offers the copies of editors that have ended, newest first: Recover loads
// one as a change of the song (one step of undo; a plain save writes to the song's own file),
// Discard removes it, Later keeps it for the next start. A recovered copy becomes this window's
// copy and stays until the recovered song has been saved, or the window closes.

#include "FileLock.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>

class QWidget;
class TForm1;
struct TOrphanCopy;

class TSongRecovery : public QObject {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(TSongRecovery)

  public:
    // The longest wait from a change to its copy, less the time the write takes.
    static constexpr int Delay = 250;

    // Watches the history of form (which must have one) for changes.
    explicit TSongRecovery(TForm1& form);
    // Removes the copy when nothing is unsaved; keeps it otherwise.
    ~TSongRecovery() override;

    // The copy now held, or empty when the song has none.
    const std::string& CopyPath() const { return FPath; }
    // Writes the copy at once when the song has unsaved changes, for a session that is ending.
    void WriteNow();
    // The window has closed, its song saved or its changes discarded: the copy goes.
    void WindowClosed();
    // Offers every copy that no running editor holds, in boxes over parent, newest first, until
    // one is recovered. Returns whether one was.
    bool OfferCopies(QWidget* parent);

    // The box that said the copy could not be written, once it has been shown.
    QMessageBox* FailureBox() const { return FFailureBox; }

  private:
    void Schedule();
    // Writes or removes the copy as the song now stands.
    void Update();
    void Write();
    void Remove();
    // Shows the failure of a write, the first time only.
    void SayFailure(const QString& reason);
    // True when copy was recovered; the copy's lock is then the window's.
    bool Offer(TOrphanCopy& copy, QWidget* parent);

    TForm1& FForm;
    QTimer FTimer;
    std::string FPath;
    std::unique_ptr<platform::TFileLock> FLock;
    // The window's own copy, written before a recovered one took its place.
    std::string FStalePath;
    std::unique_ptr<platform::TFileLock> FStaleLock;
    // The history's save count when a copy was recovered, until a save: the recovered copy stays
    // meanwhile, even while undo has taken the recovery back.
    int FRecoveredAt = -1;
    bool FClosed = false;
    QPointer<QMessageBox> FFailureBox;
};
