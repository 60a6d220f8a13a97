#include "FileReplacement.h"

#include "WriteAll.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// As many links as the kernel follows in one path before it gives up with ELOOP.
constexpr int MaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that a chain of symbolic links ends at, or nothing with error set.
std::string ResolveLinks(std::string path, int& error) {
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::error_code failure;
        const std::filesystem::path target = std::filesystem::read_symlink(path, failure);
        if (failure) {
            error = failure.value();
            return {};
        }
        path = target.is_absolute() ? target.string() : FolderOf(path) + target.string();
    }
    error = ELOOP;
    return {};
}

// The process's umask, read where that changes nothing; setting and restoring it is the last
// resort, since another thread may create a file in between.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Umask:")) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
        }
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The mode the new file gets, or the error that refuses target.
int ModeFor(const std::string& target, mode_t& mode) {
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return errno;
        }
        mode = 0666 & ~CurrentUmask();
        return 0;
    }
    if (S_ISDIR(info.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(info.st_mode)) {
        return EINVAL;
    }
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    mode = info.st_mode & 07777;
    return 0;
}

// The refusal of a private file's path, or 0: a link or another kind of file is not ours.
int CheckPrivate(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISLNK(info.st_mode)) {
        return ELOOP;
    }
    return S_ISREG(info.st_mode) ? 0 : EINVAL;
}

} // namespace

FileReplacement::FileReplacement(std::string path, Dash dash, Links links)
    : FPath(std::move(path)) {
    if (dash == Dash::StandardOutput && FPath == "-") {
        FToStandardOutput = true;
        FFd = STDOUT_FILENO;
        return;
    }
    int error = 0;
    if (links == Links::Replace) {
        FTarget = FPath;
        FMode = 0600;
        error = CheckPrivate(FTarget);
    } else {
        FTarget = ResolveLinks(FPath, error);
        if (error == 0) {
            error = ModeFor(FTarget, FMode);
        }
    }
    if (error != 0) {
        Fail(error);
    }
    const std::string folder = FolderOf(FTarget);
    FTemporary = folder + "." + FTarget.substr(folder.size()) + ".XXXXXX";
    FFd = mkostemp(FTemporary.data(), O_CLOEXEC);
    if (FFd < 0) {
        FTemporary.clear();
        Fail(errno);
    }
}

FileReplacement::~FileReplacement() {
    if (FToStandardOutput) {
        return;
    }
    if (FFd >= 0) {
        close(FFd);
    }
    if (!FTemporary.empty()) {
        unlink(FTemporary.c_str());
    }
}

void FileReplacement::Fail(int error) const {
    const std::string what = FToStandardOutput ? std::string("cannot write to standard output")
                                               : "cannot write '" + FPath + "'";
    throw std::system_error(error, std::generic_category(), what);
}

void FileReplacement::Write(const void* data, std::size_t size) {
    if (!WriteAll(FFd, data, size)) {
        Fail(errno);
    }
}

void FileReplacement::Commit() {
    if (FToStandardOutput) {
        return;
    }
    if (fchmod(FFd, FMode) != 0 || fsync(FFd) != 0) {
        Fail(errno);
    }
    const int fd = FFd;
    FFd = -1;
    // Some file systems only report a failed write when the file is closed.
    if (close(fd) != 0) {
        Fail(errno);
    }
    if (rename(FTemporary.c_str(), FTarget.c_str()) != 0) {
        Fail(errno);
    }
    FTemporary.clear();
    const std::string folder = FolderOf(FTarget);
    const int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
}

void ReplaceFile(const std::string& path, const void* data, std::size_t size,
                 FileReplacement::Dash dash) {
    FileReplacement file(path, dash);
    file.Write(data, size);
    file.Commit();
}

} // namespace platform
