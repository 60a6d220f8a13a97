/*
 * Turns changes in the undo history and the Tone Length text into a delayed write or removal of
 * one recovery copy. Schedule starts the timer, Update chooses between Write and Remove, and FLock
 * together with FPath marks the copy that this window holds. Offer swaps in the lock and path of a
 * recovered copy and parks the window's earlier one in the stale pair. FClosed stops Schedule and
 * Update once the window has closed.
 */
#include "SongRecovery.h"

#include "ErrorTexts.h"
#include "Exceptions.h"
#include "Mainfrm.h"
#include "RecoveryCopy.h"
#include "RecoveryFolder.h"
#include "SongHistory.h"
#include "StrToInt.h"
#include "WindowTitle.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <exception>
#include <unistd.h>

namespace {

// The name a box gives the song of a copy.
QString SongName(const std::string& songFile) {
    if (songFile.empty()) {
        return TSongRecovery::tr("Untitled");
    }
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(songFile))).fileName();
}

// The copy's own time where it can be read, else the time its file was written.
QString CopyTime(const std::string& noted, long long modified) {
    QDateTime when = QDateTime::fromString(QString::fromStdString(noted), Qt::ISODateWithMs);
    if (!when.isValid()) {
        // The file's time counts nanoseconds and Qt wants milliseconds, so 1500000000 becomes
        // 1500, a second and a half after the epoch.
        when = QDateTime::fromMSecsSinceEpoch(modified / 1000000);
    }
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// What a save refuses, since a load could not give it back.
bool CanBeSaved(const QString& toneLength) {
    return !toneLength.contains(u',') && !toneLength.contains(u'"') &&
           platform::TryStrToInt(toneLength.toStdString()).has_value();
}

// The copy is unlinked while its lock is still held, so an editor looking for orphans does not
// find it unlocked in between.
void RemoveCopy(const std::string& path, platform::TFileLock& lock) {
    unlink(path.c_str());
    lock.RemoveFile();
}

} // namespace

TSongRecovery::TSongRecovery(TForm1& form) : FForm(form) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(Delay);
    connect(&FTimer, &QTimer::timeout, this, &TSongRecovery::Update);
    QUndoStack& stack = FForm.History->Stack();
    connect(&stack, &QUndoStack::indexChanged, this, &TSongRecovery::Schedule);
    // A save makes the stack clean without moving its index, so indexChanged alone would miss it
    // and leave the copy behind.
    connect(&stack, &QUndoStack::cleanChanged, this, &TSongRecovery::Schedule);
    connect(FForm.Edit1, &QLineEdit::textChanged, this, &TSongRecovery::Schedule);
}

TSongRecovery::~TSongRecovery() {
    // A clean history is not enough here: with FRecoveredAt set, undo may have taken the recovery
    // back, and the copy may be the only place that still has those changes.
    if (!FClosed && FForm.History->IsClean() && FRecoveredAt < 0) {
        Remove();
    }
    // WindowClosed removes only the current copy, so a stale one that no later write has replaced
    // goes here.
    if (FStaleLock != nullptr) {
        RemoveCopy(FStalePath, *FStaleLock);
    }
}

void TSongRecovery::Schedule() {
    // Started once and not again until it has fired, so that a stream of changes cannot put
    // the copy off.
    if (!FClosed && !FTimer.isActive()) {
        FTimer.start();
    }
}

void TSongRecovery::WriteNow() {
    // Update does the pending work now; a timer left running would do it a second time.
    FTimer.stop();
    Update();
}

void TSongRecovery::WindowClosed() {
    FTimer.stop();
    // Set before the copy goes, so that a change signalled afterwards cannot schedule a new one.
    FClosed = true;
    FRecoveredAt = -1;
    Remove();
}

void TSongRecovery::Update() {
    if (FClosed) {
        return;
    }
    // Tested before the recovered state, so edits made after a recovery are written over the
    // recovered copy.
    if (!FForm.History->IsClean()) {
        Write();
        return;
    }
    // Clean without a save since the recovery means that undo took it back. Recovered at save
    // count 2, the copy stays while the count is 2 and goes once a save makes it 3.
    if (FRecoveredAt >= 0 && FForm.History->SaveCount() == FRecoveredAt) {
        return;
    }
    FRecoveredAt = -1;
    Remove();
}

void TSongRecovery::Write() {
    const QString toneLength = FForm.Edit1->text();
    // The file could not give such a text back; the copy keeps the last one that it could.
    if (!CanBeSaved(toneLength)) {
        return;
    }
    try {
        // A file is reserved at the first write only, and later writes reuse its path until Remove
        // drops the lock. If reserving throws, FLock is still null and the next write tries again.
        if (FLock == nullptr) {
            const std::string folder = RecoveryFolder();
            MakeRecoveryFolder(folder);
            TReservedCopy copy = ReserveCopy(folder);
            FLock = std::move(copy.Lock);
            FPath = std::move(copy.Path);
        }
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        WriteRecoveryCopy(FPath, FForm.CurrentSong(),
                          {FForm.History->FileName(), now.toStdString()});
    } catch (const std::exception& error) {
        // No retry is scheduled; the next change or WriteNow tries again. Returning here also
        // keeps the stale copy on disk.
        SayFailure(ErrorText(error.what()));
        return;
    }
    // The earlier copy goes only now that the present song is safely written under the recovered
    // copy's path.
    if (FStaleLock != nullptr) {
        RemoveCopy(FStalePath, *FStaleLock);
        FStaleLock.reset();
        FStalePath.clear();
    }
}

void TSongRecovery::Remove() {
    // Without a lock there is no copy, so Update may call this for every clean state.
    if (FLock == nullptr) {
        return;
    }
    RemoveCopy(FPath, *FLock);
    FLock.reset();
    FPath.clear();
}

void TSongRecovery::SayFailure(const QString& reason) {
    if (FFailureBox != nullptr || FClosed) {
        return;
    }
    FFailureBox = new QMessageBox(QMessageBox::Warning, WindowTitle(),
                                  tr("No recovery copy of the song can be written (%1). Save "
                                     "your work to keep it.")
                                      .arg(reason),
                                  QMessageBox::Ok, FForm.window());
    // Shown without blocking, since a write usually runs from the timer while the user is working.
    FFailureBox->setModal(false);
    // The closed box is kept, so FFailureBox stays set and later failures are not shown again.
    FFailureBox->setAttribute(Qt::WA_DeleteOnClose, false);
    FFailureBox->show();
}

bool TSongRecovery::OfferCopies(QWidget* parent) {
    std::vector<std::string> links;
    std::vector<TOrphanCopy> copies = ClaimOrphanCopies(RecoveryFolder(), &links);
    if (!links.empty()) {
        QStringList names;
        for (const std::string& link : links) {
            names << QFile::decodeName(QByteArray::fromStdString(link));
        }
        QMessageBox notice(QMessageBox::Warning, WindowTitle(),
                           tr("The recovery folder holds symbolic links where copies belong. They "
                              "are no recovery copies of this editor and are left alone:\n%1")
                               .arg(names.join(QLatin1Char('\n'))),
                           QMessageBox::Ok, parent);
        notice.exec();
    }
    for (TOrphanCopy& copy : copies) {
        // A damaged, discarded or postponed copy returns false and leads on to the next one.
        if (Offer(copy, parent)) {
            return true;
        }
    }
    return false;
}

bool TSongRecovery::Offer(TOrphanCopy& copy, QWidget* parent) {
    const QString copyName = QFile::decodeName(QByteArray::fromStdString(copy.Path));
    TRecoveredSong song;
    try {
        // Read in full before the question is asked, so a damaged copy cannot leave the song half
        // loaded.
        song = ReadRecoveryCopy(copy.Path);
    } catch (const std::exception& error) {
        TRecoveryNote note;
        try {
            // The song is lost, but its note may still be readable, which lets the message give
            // the name and time.
            note = ReadRecoveryNote(platform::TIniFile(copy.Path, platform::TIniAccess::Private));
        } catch (const std::exception&) {
            // A copy that cannot be read at all names no song.
        }
        QMessageBox damaged(
            QMessageBox::Warning, WindowTitle(),
            tr("The recovery copy of \"%1\" from %2 is damaged and cannot be recovered (%3). It "
               "is kept as %4.")
                .arg(SongName(note.SongFile), CopyTime(note.Time, copy.Modified),
                     ErrorText(error.what()), copyName),
            QMessageBox::Ok, parent);
        damaged.exec();
        return false;
    }
    QMessageBox box(QMessageBox::Question, WindowTitle(),
                    tr("\"%1\" was left with unsaved changes at %2. Recover them?")
                        .arg(SongName(song.Note.SongFile), CopyTime(song.Note.Time, copy.Modified)),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(tr("The recovery copy is %1.").arg(copyName));
    QPushButton* recover = box.addButton(tr("Recover"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(tr("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    // Escape or closing the box counts as Later, so the copy is not lost by accident.
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == discard) {
        RemoveCopy(copy.Path, *copy.Lock);
        return false;
    }
    if (box.clickedButton() != recover) {
        return false;
    }
    // The copy was read whole above; showing it is one step of undo.
    FForm.History->Record(tr("Recover"), [&] {
        FForm.ShowSong(song.Value);
        FForm.History->SetFileName(song.Note.SongFile);
    });
    // The window's own copy is parked rather than removed, until a write of the present song
    // succeeds.
    if (FLock != nullptr) {
        FStalePath = FPath;
        FStaleLock = std::move(FLock);
    }
    FPath = copy.Path;
    FLock = std::move(copy.Lock);
    FRecoveredAt = FForm.History->SaveCount();
    // With FLock and FPath replaced, the next Write goes to the recovered file and then clears the
    // stale copy.
    Schedule();
    return true;
}
