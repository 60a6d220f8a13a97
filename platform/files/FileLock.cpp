#include "FileLock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<TFileLock> TFileLock::TryTake(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return nullptr;
    }
    int locked = -1;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    // The holder may have removed the name between our open and our lock; the name then
    // belongs to a new file or to none, and this lock to nothing.
    struct stat held {};
    struct stat named {};
    if (locked != 0 || fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<TFileLock>(new TFileLock(path, fd));
}

TFileLock::TFileLock(std::string path, int fd) : FPath(std::move(path)), FFd(fd) {}

TFileLock::~TFileLock() {
    close(FFd);
}

void TFileLock::RemoveFile() {
    unlink(FPath.c_str());
}

} // namespace platform
