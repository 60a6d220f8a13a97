#include "IniFile.h"

#include "Exceptions.h"
#include "IniText.h"
#include "WriteAll.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t MaxValueLength = 2047;

// The file replaced by a write, as far as the write needs to know it.
struct TOldFile {
    bool exists = false;
    std::string bytes;
    mode_t mode = 0;
};

// False when the file is there but cannot be read; a missing file is an empty one. Only a
// regular file is an INI file: a device such as /dev/zero never ends, and a write must never
// rename a file of its own over a device. O_NONBLOCK keeps a FIFO from blocking the open.
bool ReadOldFile(const std::string& path, TOldFile& file) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char chunk[16384];
    while (ok) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
            file.bytes.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
        }
    }
    close(fd);
    file.exists = true;
    file.mode = info.st_mode & 07777;
    return ok;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that a chain of symbolic links ends at (which need not exist yet), so that a write
// replaces that file and the links keep pointing at it.
std::optional<std::string> ResolveLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) {
            return std::nullopt;
        }
        path = target.is_absolute() ? target.string() : FolderOf(path) + target.string();
    }
    return std::nullopt;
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

// Writes contents to a new file beside target (ours alone: mkostemp opens it with O_EXCL),
// flushes it and renames it over target. The new file gets the old one's permission bits, or
// those that the umask gives a new file.
bool ReplaceFile(const std::string& target, const TOldFile& old, std::string_view contents) {
    const std::string folder = FolderOf(target);
    std::string temporary = folder + ".ini-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const mode_t mode = old.exists ? old.mode : 0666 & ~CurrentUmask();
    bool ok =
        fchmod(fd, mode) == 0 && WriteAll(fd, contents.data(), contents.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The new file is in place; syncing its folder only makes the rename itself durable, so a
    // failure here is no failure of the write.
    const int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

// A line break would make the text a line of its own, and readers stop a line at a NUL.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names that a line could hold but no reading would find again: "]" ends a section's name; a
// key line that starts with ";" is a comment, one that starts with "[" may be a header, and the
// first "=" ends the key.
bool CannotBeWritten(std::string_view section, std::string_view key, std::string_view value) {
    return HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
           section.find(']') != std::string_view::npos || key.starts_with(';') ||
           key.starts_with('[') || key.find('=') != std::string_view::npos;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    TOldFile file;
    if (!ReadOldFile(FFileName, file) || (!file.exists && FHeld.empty())) {
        return defaultValue;
    }
    TIniText text(std::move(file.bytes));
    for (const THeldWrite& held : FHeld) {
        text.Write(held.section, held.key, held.value);
    }
    const std::optional<std::string_view> found = text.Find(TrimBlanks(section), TrimBlanks(key));
    if (!found) {
        return defaultValue;
    }
    // Values are C strings to the programs that share these files: a NUL ends one.
    std::string_view value = found->substr(0, found->find('\0'));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, MaxValueLength));
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    THeldWrite write{std::string(TrimBlanks(section)), std::string(TrimBlanks(key)), value};
    if (FFileName.empty() || CannotBeWritten(write.section, write.key, write.value)) {
        throw EIniFileException("Unable to write to " + FFileName);
    }
    if (FHolding) {
        FHeld.push_back(std::move(write));
        return;
    }
    Update({write});
}

void TIniFile::Update(const std::vector<THeldWrite>& writes) const {
    const auto failure = [this] { return EIniFileException("Unable to write to " + FFileName); };
    const std::optional<std::string> target = ResolveLinks(FFileName);
    TOldFile old;
    if (!target || !ReadOldFile(*target, old)) {
        throw failure();
    }
    // Renaming over a file needs no right to write the file itself, so a read-only file would
    // be replaced without this check.
    if (old.exists && faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
        throw failure();
    }
    TIniText text(std::move(old.bytes));
    for (const THeldWrite& write : writes) {
        if (!text.Write(write.section, write.key, write.value)) {
            throw failure();
        }
    }
    if (!ReplaceFile(*target, old, text.Bytes())) {
        throw failure();
    }
}

TIniBatch::TIniBatch(TIniFile& ini) : FIni(ini) {
    if (FIni.FHolding) {
        throw std::logic_error("a batch is already open on " + FIni.FFileName);
    }
    FIni.FHolding = true;
}

TIniBatch::~TIniBatch() {
    FIni.FHolding = false;
    FIni.FHeld.clear();
}

void TIniBatch::Commit() {
    std::vector<TIniFile::THeldWrite> writes = std::move(FIni.FHeld);
    FIni.FHeld.clear();
    FIni.FHolding = false;
    if (!writes.empty()) {
        FIni.Update(writes);
    }
}

} // namespace platform
