/*
 * Makes the private folder of the recovery copies, reserves names for new copies and collects
 * those left by editors that have ended. Reserving and claiming both take the lock file first and
 * look at the copy after, so that two editors do not settle on the same one. The locks are handed
 * out with the paths, and the caller keeps them for as long as it uses the copy. The folder has to
 * be made before a copy can be reserved in it.
 */
#include "RecoveryFolder.h"

#include "Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string CopySuffix = ".snd";
const std::string LockSuffix = ".lock";

// HOME counts only when it is set and not empty; then comes the user's entry in the password
// database, and "/" when that gives nothing.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size must be greater, not equal, so a file named just ".snd" does not match.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::string RecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base =
        state != nullptr && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
    return base + "/qmv-editor/recovery";
}

void MakeRecoveryFolder(const std::string& folder) {
    // Walks down the path one folder at a time: "/a/b" gives "/a", then "/a/b", where find returns
    // npos and substr takes the whole text. The search starts at 1 to pass over the root's slash.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // EEXIST says only that something has this name; for the last part, the open below finds
        // out whether it is a folder. Folders above it that already exist keep their mode.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            throw platform::Exception("cannot make the folder " + part + ": " +
                                      std::strerror(errno));
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // The folder itself, not a link to one: what is checked and corrected is what holds the
    // copies.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        throw platform::Exception(folder + " is not a folder");
    }
    struct stat info {};
    // Owner and mode are read and set through the descriptor, so they concern the same folder even
    // if its name is given to another meanwhile.
    const bool ours = fstat(fd, &info) == 0 && info.st_uid == geteuid();
    const bool corrected = ours && ((info.st_mode & 07777) == 0700 || fchmod(fd, 0700) == 0);
    // Kept before close, which may change errno.
    const int error = errno;
    close(fd);
    if (!ours) {
        throw platform::Exception(folder + " belongs to another user");
    }
    if (!corrected) {
        throw platform::Exception("cannot make the folder " + folder +
                                  " private: " + std::strerror(error));
    }
}

std::string LockPathOf(const std::string& copyPath) {
    // The suffix is cut by its length without a check, so copyPath must end in ".snd": "/r/a.snd"
    // gives "/r/a.lock".
    return copyPath.substr(0, copyPath.size() - CopySuffix.size()) + LockSuffix;
}

std::string NewCopyName() {
    static std::atomic<int> count{0};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    // The count rises with each call, so two names asked for within the same second still differ.
    return std::string(when) + "-" + std::to_string(getpid()) + "-" + std::to_string(++count) +
           CopySuffix;
}

TReservedCopy ReserveCopy(const std::string& folder) {
    // A few names are tried, since something may stand at a name this process has not used.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string path = folder + "/" + NewCopyName();
        std::unique_ptr<platform::TFileLock> lock;
        const std::string lockPath = LockPathOf(path);
        // This descriptor only creates the file; TryTake then takes the lock by its path.
        const int lockFd =
            open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lockFd < 0) {
            continue;
        }
        close(lockFd);
        lock = platform::TFileLock::TryTake(lockPath);
        // Another editor looking for orphans may get hold of the new lock file before it is taken
        // here; the next name is tried then.
        if (lock == nullptr) {
            continue;
        }
        // The copy itself comes with its first write, which replaces the name rather than
        // writing through it; a name already taken by anything is passed over all the same.
        struct stat info {};
        // Only ENOENT shows that the name is free; any other error counts as taken. The lock file
        // made for it is removed, so that no stray one stays.
        if (lstat(path.c_str(), &info) == 0 || errno != ENOENT) {
            lock->RemoveFile();
            continue;
        }
        return {path, std::move(lock)};
    }
    throw platform::Exception("cannot make a new copy in " + folder);
}

std::vector<TOrphanCopy> ClaimOrphanCopies(const std::string& folder,
                                           std::vector<std::string>* links) {
    std::vector<TOrphanCopy> copies;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields an empty list rather than
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Names starting with a dot are the temporary files of writes under way.
        if (name.starts_with('.')) {
            continue;
        }
        const std::string path = entry.path().string();
        if (entry.is_symlink(error)) {
            if (links != nullptr && (EndsWith(name, CopySuffix) || EndsWith(name, LockSuffix))) {
                links->push_back(path);
            }
            continue;
        }
        if (EndsWith(name, LockSuffix)) {
            const std::string copy = path.substr(0, path.size() - LockSuffix.size()) + CopySuffix;
            // The lock is taken before the copy is looked for: a running editor may have reserved
            // the name and not yet written its copy. symlink_status does not follow links, so a
            // dangling link at the copy's name counts as existing.
            if (std::unique_ptr<platform::TFileLock> lock = platform::TFileLock::TryTake(path);
                lock != nullptr &&
                !std::filesystem::exists(std::filesystem::symlink_status(copy))) {
                lock->RemoveFile();
            }
            continue;
        }
        if (!EndsWith(name, CopySuffix)) {
            continue;
        }
        std::unique_ptr<platform::TFileLock> lock = platform::TFileLock::TryTake(LockPathOf(path));
        struct stat info {};
        // The copy may have been removed by its editor before the lock was taken, or replaced.
        if (lock == nullptr || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        copies.push_back(
            {path, std::move(lock),
             static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec});
    }
    std::sort(copies.begin(), copies.end(), [](const TOrphanCopy& a, const TOrphanCopy& b) {
        // Copies written at the same moment are ordered by path, so the order does not depend on
        // how the folder is read.
        return a.Modified != b.Modified ? a.Modified > b.Modified : a.Path > b.Path;
    });
    return copies;
}
