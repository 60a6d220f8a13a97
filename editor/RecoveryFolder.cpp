/*
 * Finds and creates the folder for recovery copies, names new copies and claims those left by
 * editors that have ended. A copy and its lock differ only in their suffix, so either path can be
 * derived from the other. ClaimOrphanCopies relies on that pairing: it takes the lock first and
 * only then looks at the copy, and hands both to the caller.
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
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string CopySuffix = ".snd";
const std::string LockSuffix = ".lock";

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The text must be longer than the ending, so a bare ".lock" does not match.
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
    // Makes one level at a time from the top: "/a/b" gives "/a", then "/a/b". The search starts at
    // 1 to skip the leading slash, and at the last level npos makes substr return the whole path.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw platform::Exception("cannot make the folder " + part + ": " +
                                      std::strerror(errno));
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    // mkdir reports EEXIST for a plain file as well, so the loop alone does not prove that a
    // folder is there.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw platform::Exception(folder + " is not a folder");
}

std::string LockPathOf(const std::string& copyPath) {
    // copyPath must end in ".snd", as its last four characters are cut unchecked: "x.snd" gives
    // "x.lock".
    return copyPath.substr(0, copyPath.size() - CopySuffix.size()) + LockSuffix;
}

std::string NewCopyName() {
    static std::atomic<int> count{0};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    return std::string(when) + "-" + std::to_string(getpid()) + "-" + std::to_string(++count) +
           CopySuffix;
}

std::vector<TOrphanCopy> ClaimOrphanCopies(const std::string& folder) {
    std::vector<TOrphanCopy> copies;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Names starting with a dot are the temporary files of writes under way.
        if (name.starts_with('.'))
            continue;
        const std::string path = entry.path().string();
        if (EndsWith(name, LockSuffix)) {
            const std::string copy = path.substr(0, path.size() - LockSuffix.size()) + CopySuffix;
            // The lock is taken before the copy is looked for, so a running editor that has not
            // yet written its first copy keeps its lock file. If the copy exists, it is claimed at
            // its own entry.
            if (std::unique_ptr<platform::TFileLock> lock = platform::TFileLock::TryTake(path);
                lock != nullptr && !std::filesystem::exists(copy))
                lock->RemoveFile();
            continue;
        }
        if (!EndsWith(name, CopySuffix))
            continue;
        std::unique_ptr<platform::TFileLock> lock = platform::TFileLock::TryTake(LockPathOf(path));
        struct stat info {};
        // The copy may have been removed by its editor before the lock was taken.
        if (lock == nullptr || stat(path.c_str(), &info) != 0)
            continue;
        copies.push_back(
            {path, std::move(lock),
             static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec});
    }
    std::sort(copies.begin(), copies.end(), [](const TOrphanCopy& a, const TOrphanCopy& b) {
        // Copies with equal times are ordered by path, so the result does not depend on the order
        // the folder is read in.
        return a.Modified != b.Modified ? a.Modified > b.Modified : a.Path > b.Path;
    });
    return copies;
}
