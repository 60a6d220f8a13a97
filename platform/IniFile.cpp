#include "IniFile.h"

#include "Exceptions.h"
#include "FileReplacement.h"
#include "IniText.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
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
    return ok;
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

bool TIniFile::Apply(TIniText& text, const THeldWrite& write) {
    if (write.erase) {
        text.EraseSection(write.section);
        return true;
    }
    return text.Write(write.section, write.key, write.value);
}

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    TOldFile file;
    if (!ReadOldFile(FFileName, file) || (!file.exists && FHeld.empty())) {
        return defaultValue;
    }
    TIniText text(std::move(file.bytes));
    for (const THeldWrite& held : FHeld) {
        Apply(text, held);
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

void TIniFile::EraseSection(const std::string& section) {
    THeldWrite erase{std::string(TrimBlanks(section)), {}, {}, true};
    if (FFileName.empty()) {
        throw EIniFileException("Unable to write to " + FFileName);
    }
    if (FHolding) {
        FHeld.push_back(std::move(erase));
        return;
    }
    Update({erase});
}

void TIniFile::Update(const std::vector<THeldWrite>& writes) const {
    const auto failure = [this] { return EIniFileException("Unable to write to " + FFileName); };
    try {
        FileReplacement file(FFileName);
        TOldFile old;
        if (!ReadOldFile(file.Target(), old)) {
            throw failure();
        }
        TIniText text(old.bytes);
        for (const THeldWrite& write : writes) {
            if (!Apply(text, write)) {
                throw failure();
            }
        }
        const std::string bytes = text.Bytes();
        const bool onlyErases = std::all_of(writes.begin(), writes.end(),
                                            [](const THeldWrite& write) { return write.erase; });
        if (onlyErases && bytes == old.bytes) {
            return; // the replacement, never committed, removes its temporary file
        }
        file.Write(bytes.data(), bytes.size());
        file.Commit();
    } catch (const std::system_error&) {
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
