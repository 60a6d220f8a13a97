// One write into a file of arbitrary contents. A refused write leaves the file as it was; a
// write changes exactly one line (or adds the key, after a section header when the section was
// missing) and keeps every other byte; and the key then reads back as written, wherever its
// names can stand on a line of their own.
#include "Exceptions.h"
#include "IniFile.h"
#include "ScratchFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> RawLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::size_t length = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
               return lower(x) == lower(y);
           });
}

// The name of a key line, when line is one whose key is key.
bool IsLineOfKey(std::string_view line, std::string_view key) {
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key);
}

void CheckOnlyTheKeyChanged(std::string_view old, std::string_view now, std::string_view section,
                            std::string_view key, std::string_view value) {
    const std::vector<std::string_view> a = RawLines(old);
    const std::vector<std::string_view> b = RawLines(now);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
        ++suffix;
    }
    std::vector<std::string_view> removed(a.begin() + static_cast<long>(prefix),
                                          a.end() - static_cast<long>(suffix));
    std::vector<std::string_view> added(b.begin() + static_cast<long>(prefix),
                                        b.end() - static_cast<long>(suffix));
    // A last line without a line break gets one before anything is added after it.
    if (!removed.empty() && !removed.back().ends_with('\n') && !added.empty() &&
        added.front().size() == removed.back().size() + 2 &&
        added.front().starts_with(removed.back()) && added.front().ends_with("\r\n")) {
        added.erase(added.begin());
        removed.pop_back();
    }
    if (removed.empty() && added.empty()) {
        return; // the key's line was rewritten as it stood
    }
    if (removed.size() > 1 || added.empty() || added.size() > 2) {
        InvariantBroken("a write changed more than the key's line");
    }
    if (!removed.empty() && (added.size() != 1 || !IsLineOfKey(removed.front(), key))) {
        InvariantBroken("a write replaced a line that is not the key's");
    }
    if (added.size() == 2 && added.front() != "[" + std::string(section) + "]\r\n") {
        InvariantBroken("a section was added with a header other than its name");
    }
    const std::string_view line = added.back();
    const std::string tail = "=" + std::string(value) + "\r\n";
    if (!line.ends_with(tail) || !SameName(line.substr(0, line.size() - tail.size()), key)) {
        InvariantBroken("the key's line is not key=value CR LF");
    }
}

std::string ExpectedRead(std::string_view value) {
    std::string_view v = Trim(value);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v.substr(0, 2047));
}

bool StandsOnItsOwn(std::string_view section, std::string_view key) {
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
           !key.starts_with(';') && !key.starts_with('[');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile file("fuzz-ini");
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeRandomLengthString(32);
    const std::string key = in.ConsumeRandomLengthString(32);
    const std::string value = in.ConsumeRandomLengthString(3000);
    const std::string old = in.ConsumeRemainingBytesAsString();
    file.Write(old);

    platform::TIniFile ini(file.Path());
    try {
        ini.WriteString(section, key, value);
    } catch (const platform::EIniFileException& error) {
        if (error.what() != "Unable to write to " + file.Path()) {
            InvariantBroken("a refused write raised the wrong message");
        }
        if (file.Read() != old) {
            InvariantBroken("a refused write changed the file");
        }
        return 0;
    }
    CheckOnlyTheKeyChanged(old, file.Read(), Trim(section), Trim(key), value);
    if (StandsOnItsOwn(Trim(section), Trim(key)) &&
        ini.ReadString(section, key, "\x01missing") != ExpectedRead(value)) {
        InvariantBroken("the key does not read back as written");
    }
    return 0;
}
