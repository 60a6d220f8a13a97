#pragma once
// A lock of the file system (flock) on a small file of its own, held by one open file for as long
// as the object lives, so that it ends with the process however the process ends. Other
// processes, and other objects in this process, cannot take it while it is held. The lock file
// is never replaced: a lock on a file that a rename replaces would stay with the old file.

#include <memory>
#include <string>

namespace platform {

class TFileLock {
  public:
    // The lock of path, created with mode 0600 when missing; nullptr when someone else holds it
    // or the file cannot be opened. A file that was removed while the lock was being taken (its
    // holder let it go and removed it) counts as held.
    static std::unique_ptr<TFileLock> TryTake(const std::string& path);

    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    const std::string& Path() const { return FPath; }
    // Removes the lock file while still holding it, so that nobody takes a lock on a name that
    // is going away; the lock itself ends with the object.
    void RemoveFile();

  private:
    TFileLock(std::string path, int fd);

    std::string FPath;
    int FFd;
};

} // namespace platform
