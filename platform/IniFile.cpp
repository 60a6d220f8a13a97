#include "IniFile.h"

#include "AsciiCase.h"
#include "Exceptions.h"
#include "WriteAll.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t MaxValueLength = 2047;
constexpr std::string_view LineBreak = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// One line of the file as it stands, with what it means to a lookup. A line is a section header
// when it starts with "[" and holds a "]" (whatever follows the "]" is ignored), a comment when
// it starts with ";", a key when it holds "=" otherwise; anything else is kept but means nothing.
struct TIniLine {
    std::string_view raw; // with its line break, when it has one
    bool blank = false;
    bool isSection = false;
    bool isKey = false;
    std::string_view name;  // blanks around it dropped
    std::string_view value; // blanks around it dropped
};

std::vector<TIniLine> SplitLines(std::string_view contents) {
    std::vector<TIniLine> lines;
    while (!contents.empty()) {
        const std::size_t lf = contents.find('\n');
        TIniLine line;
        line.raw = contents.substr(0, lf == std::string_view::npos ? contents.size() : lf + 1);
        contents.remove_prefix(line.raw.size());
        std::string_view text = line.raw;
        if (text.ends_with('\n')) {
            text.remove_suffix(text.ends_with(LineBreak) ? 2 : 1);
        }
        text = Trim(text);
        line.blank = text.empty();
        const std::size_t close = text.find(']');
        const std::size_t equals = text.find('=');
        if (text.starts_with('[') && close != std::string_view::npos) {
            line.isSection = true;
            line.name = Trim(text.substr(1, close - 1));
        } else if (!text.starts_with(';') && equals != std::string_view::npos) {
            line.isKey = true;
            line.name = Trim(text.substr(0, equals));
            line.value = Trim(text.substr(equals + 1));
        }
        lines.push_back(line);
    }
    return lines;
}

// Where a key lives: the first section of that name, and the first line of the key in it. A
// section runs from its header to the next header.
struct TIniLocation {
    std::optional<std::size_t> section;
    std::size_t sectionEnd = 0;
    std::optional<std::size_t> key;
};

TIniLocation Locate(const std::vector<TIniLine>& lines, std::string_view section,
                    std::string_view key) {
    TIniLocation at;
    std::size_t i = 0;
    for (; i < lines.size() && !at.section; ++i) {
        if (lines[i].isSection && SameAsciiName(lines[i].name, section)) {
            at.section = i;
        }
    }
    for (; at.section && i < lines.size() && !lines[i].isSection; ++i) {
        if (!at.key && lines[i].isKey && SameAsciiName(lines[i].name, key)) {
            at.key = i;
        }
    }
    at.sectionEnd = i;
    return at;
}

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

// A new key goes after the last non-blank line of its section, where the private-profile
// functions put it too, so that blank lines separating the section from the next stay below it.
std::string BuildContents(std::string_view old, std::string_view section, std::string_view key,
                          std::string_view value) {
    const std::vector<TIniLine> lines = SplitLines(old);
    const TIniLocation at = Locate(lines, section, key);
    std::string out;
    out.reserve(old.size() + section.size() + key.size() + value.size() + 8);
    const auto copyLines = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            out += lines[i].raw;
        }
    };
    const auto addKeyLine = [&](std::string_view name) {
        if (!out.empty() && !out.ends_with('\n')) {
            out += LineBreak;
        }
        out.append(name).append("=").append(value).append(LineBreak);
    };
    if (at.key) {
        copyLines(0, *at.key);
        addKeyLine(lines[*at.key].name);
        copyLines(*at.key + 1, lines.size());
    } else if (at.section) {
        std::size_t insert = *at.section + 1;
        for (std::size_t i = insert; i < at.sectionEnd; ++i) {
            if (!lines[i].blank) {
                insert = i + 1;
            }
        }
        copyLines(0, insert);
        addKeyLine(key);
        copyLines(insert, lines.size());
    } else {
        copyLines(0, lines.size());
        if (!out.empty() && !out.ends_with('\n')) {
            out += LineBreak;
        }
        out.append("[").append(section).append("]").append(LineBreak);
        addKeyLine(key);
    }
    return out;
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

// A new file beside the target, opened with O_EXCL so that it is ours alone; created 0666 so
// that the umask gives a new INI file its usual permissions.
int CreateTemporary(const std::string& folder, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + ".ini-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
               std::to_string(ticks) + ".tmp";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool ReplaceFile(const std::string& target, const TOldFile& old, std::string_view contents) {
    const std::string folder = FolderOf(target);
    std::string temporary;
    const int fd = CreateTemporary(folder, temporary);
    if (fd < 0) {
        return false;
    }
    bool ok = (!old.exists || fchmod(fd, old.mode) == 0) &&
              WriteAll(fd, contents.data(), contents.size()) && fsync(fd) == 0;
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
bool CannotBeWritten(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    TOldFile file;
    if (!ReadOldFile(FFileName, file) || !file.exists) {
        return defaultValue;
    }
    const std::vector<TIniLine> lines = SplitLines(file.bytes);
    const TIniLocation at = Locate(lines, Trim(section), Trim(key));
    if (!at.key) {
        return defaultValue;
    }
    std::string_view value = lines[*at.key].value;
    // Values are C strings to the programs that share these files: a NUL ends one.
    value = value.substr(0, value.find('\0'));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, MaxValueLength));
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    const auto failure = [this] { return EIniFileException("Unable to write to " + FFileName); };
    if (FFileName.empty() || CannotBeWritten(section) || CannotBeWritten(key) ||
        CannotBeWritten(value)) {
        throw failure();
    }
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
    if (!ReplaceFile(*target, old, BuildContents(old.bytes, Trim(section), Trim(key), value))) {
        throw failure();
    }
}

} // namespace platform
