#include "IniFile.h"

#include "Exceptions.h"
#include "FileReplacement.h"
#include "IniText.h"
#include "RegularFile.h"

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
    bool Exists = false;
    std::string Bytes;
};

TOldFile ReadOldFile(const std::string& path, TIniAccess access) {
    std::optional<std::string> bytes =
        ReadRegularFile(path, MaxIniFileBytes,
                        access == TIniAccess::Private ? TLinkRule::Refuse : TLinkRule::Follow);
    if (!bytes) {
        return {};
    }
    return {true, std::move(*bytes)};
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
    if (write.Erase) {
        text.EraseSection(write.Section);
        return true;
    }
    return text.Write(write.Section, write.Key, write.Value);
}

TIniFile::TIniFile(std::string fileName, TIniAccess access)
    : FFileName(std::move(fileName)), FAccess(access) {}

const TIniText* TIniFile::Snapshot() const {
    if (!FSnapshotTaken) {
        TOldFile file = ReadOldFile(FFileName, FAccess);
        if (file.Exists) {
            FSnapshot = std::make_shared<const TIniText>(std::move(file.Bytes));
        }
        FSnapshotTaken = true;
    }
    return FSnapshot.get();
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    const TIniText* file = Snapshot();
    if (file == nullptr && FHeld.empty()) {
        return defaultValue;
    }
    // Held writes go into a text of their own, so that the snapshot stays the file's.
    std::optional<TIniText> held;
    if (!FHeld.empty()) {
        held.emplace(file == nullptr ? std::string() : file->Bytes());
        for (const THeldWrite& write : FHeld) {
            Apply(*held, write);
        }
    }
    const TIniText& text = held ? *held : *file;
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
    if (FFileName.empty() || CannotBeWritten(write.Section, write.Key, write.Value)) {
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

void TIniFile::Update(const std::vector<THeldWrite>& writes) {
    const auto failure = [this] { return EIniFileException("Unable to write to " + FFileName); };
    // Whatever happens below, the next read takes the file as it then stands.
    FSnapshot.reset();
    FSnapshotTaken = false;
    try {
        FileReplacement file(FFileName, FileReplacement::Dash::File,
                             FAccess == TIniAccess::Private ? FileReplacement::Links::Replace
                                                            : FileReplacement::Links::Follow);
        TOldFile old;
        try {
            old = ReadOldFile(file.Target(), FAccess);
        } catch (const EFileRefused&) {
            throw failure();
        }
        TIniText text(old.Bytes);
        for (const THeldWrite& write : writes) {
            if (!Apply(text, write)) {
                throw failure();
            }
        }
        const std::string bytes = text.Bytes();
        const bool onlyErases = std::all_of(writes.begin(), writes.end(),
                                            [](const THeldWrite& write) { return write.Erase; });
        if (onlyErases && bytes == old.Bytes) {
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
