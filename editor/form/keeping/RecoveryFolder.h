#pragma once
// Where the recovery copies live, and which of them no running editor holds. Each copy "NAME.snd"
// has a lock file "NAME.lock" beside it, held with flock by the editor that writes the copy for
// as long as it runs; a copy whose lock can be taken belongs to an editor that has ended.

#include "FileLock.h"

#include <memory>
#include <string>
#include <vector>

// $XDG_STATE_HOME/qmv-editor/recovery, or ~/.local/state/qmv-editor/recovery when the variable
// is unset or not an absolute path.
std::string RecoveryFolder();

// Creates folder and the missing folders above it with mode 0700, and gives a folder that was
// already there mode 0700 too: the copies are the user's work, for no other user to read. Raises
// platform::Exception naming the folder and the reason when it cannot be made or corrected, is
// no folder (a symbolic link to one included), or belongs to another user.
void MakeRecoveryFolder(const std::string& folder);

// The lock file of the copy at copyPath.
std::string LockPathOf(const std::string& copyPath);

// A name for a copy of this process that no other process or copy can have: the time it is
// asked for, the process id and a count within the process.
std::string NewCopyName();

// The name of a new copy of this process in folder, with its lock created where nothing stood
// (O_EXCL, O_NOFOLLOW) and held; nothing stands at the copy's name either. Names where anything
// stands, a file or a link, are passed over, so that nothing that was there is ever written
// through. Raises platform::Exception when no name can be had.
struct TReservedCopy {
    std::string Path;
    std::unique_ptr<platform::TFileLock> Lock;
};
TReservedCopy ReserveCopy(const std::string& folder);

struct TOrphanCopy {
    std::string Path;
    // Held by the caller from now on: no other editor offers or removes the copy meanwhile.
    std::unique_ptr<platform::TFileLock> Lock;
    // When the copy was last written, in nanoseconds since the epoch.
    long long Modified = 0;
};

// The copies in folder whose editors have ended, newest first, each with its lock now held.
// Lock files left without a copy (an editor that ended before its first copy) are removed.
// Only regular files are copies: a symbolic link named as a copy is no copy, is never offered,
// read or removed, and its path goes into links when that is given.
std::vector<TOrphanCopy> ClaimOrphanCopies(const std::string& folder,
                                           std::vector<std::string>* links = nullptr);
