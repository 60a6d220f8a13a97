/*
 * Bytes go from Write into a temporary file, and the target changes only at the rename in Commit,
 * which follows the last Write. FFd and FTemporary hold what is left to clean up: a descriptor to
 * close, a name to unlink. For "-" neither Commit nor the destructor does anything.
 */
#include "FileReplacement.h"

#include "WriteAll.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Keeps the slash: "songs/a.snd" gives "songs/", a bare name gives "".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The process's umask, read without changing it (umask() would, for a moment, in every
// thread); 022 where the kernel does not tell.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

} // namespace

FileReplacement::FileReplacement(std::string path) : FPath(std::move(path)) {
    if (FPath == "-") {
        FToStandardOutput = true;
        FFd = STDOUT_FILENO;
        return;
    }
    const std::string name = FPath.substr(FolderOf(FPath).size());
    // "songs/a.snd" becomes "songs/.a.snd.XXXXXX"; sharing the folder lets rename stay within one
    // file system.
    FTemporary = FolderOf(FPath) + "." + name + ".XXXXXX";
    FFd = mkostemp(FTemporary.data(), O_CLOEXEC);
    if (FFd < 0) {
        FTemporary.clear();
        Fail(errno);
    }
}

FileReplacement::~FileReplacement() {
    if (FToStandardOutput)
        return;
    if (FFd >= 0)
        close(FFd);
    if (!FTemporary.empty())
        unlink(FTemporary.c_str());
}

void FileReplacement::Fail(int error) {
    const std::string what = FToStandardOutput ? std::string("cannot write to standard output")
                                               : "cannot write '" + FPath + "'";
    throw std::system_error(error, std::generic_category(), what);
}

void FileReplacement::Write(const void* data, std::size_t size) {
    if (!platform::WriteAll(FFd, data, size))
        Fail(errno);
}

void FileReplacement::Commit() {
    if (FToStandardOutput)
        return;
    // mkostemp creates the file as 0600; a umask of 022 makes it 0644 here. The fsync precedes the
    // rename, so the name never moves to unwritten data.
    if (fchmod(FFd, 0666 & ~CurrentUmask()) != 0 || fsync(FFd) != 0)
        Fail(errno);
    const int fd = FFd;
    // Cleared first, so that the destructor does not close the descriptor again when close fails.
    FFd = -1;
    if (close(fd) != 0)
        Fail(errno);
    if (rename(FTemporary.c_str(), FPath.c_str()) != 0)
        Fail(errno);
    FTemporary.clear();
}
