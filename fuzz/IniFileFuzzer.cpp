// Writes into a file of arbitrary contents: 8-bit text, the same after a UTF-8 mark, or UTF-16 LE
// after its mark (arbitrary units, or the bytes widened to units so that lines and names form
// often). A write is refused exactly when its names or its text could not be read back, and a
// refused write leaves the file as it was. One write changes exactly one line (or adds the key,
// after a header when the section was missing), keeps the mark and every other byte, and its
// key then reads back as written. Several writes in a batch give, byte for byte, what the same
// writes made one at a time give, or, when one of those is refused, leave the file as it was.
// An erase of a section, alone or among the writes, takes out exactly the lines of every section
// of that name, is never refused, and leaves no key of the section to read.
#include "Exceptions.h"
#include "IniFile.h"
#include "ScratchFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Write {
    std::string Section;
    std::string Key;
    std::string Value;
    bool Erase = false; // of the whole section; key and value only name a key to look for
};

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

bool SameName(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no cut sequence.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned lead = byte(i);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        unsigned code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (byte(i + k) & 0x3F);
        }
        const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            return false;
        }
        i += length;
    }
    return true;
}

// A file taken apart the way Windows' readers take it: mark, body, and a UTF-16 file's odd byte.
struct Layout {
    std::string_view Mark;
    std::string_view Body;
    std::string_view Tail;
    std::size_t Unit = 1;
};

Layout LayoutOf(std::string_view file) {
    Layout layout;
    if (file.starts_with("\xFF\xFE")) {
        layout.Mark = file.substr(0, 2);
        layout.Unit = 2;
        const std::size_t even = (file.size() - 2) / 2 * 2;
        layout.Body = file.substr(2, even);
        layout.Tail = file.substr(2 + even);
    } else {
        layout.Mark = file.substr(0, file.starts_with("\xEF\xBB\xBF") ? 3 : 0);
        layout.Body = file.substr(layout.Mark.size());
    }
    return layout;
}

// The lines of a body, each with its line end: CR LF, LF or CR, in units of one or two bytes.
std::vector<std::string_view> RawLines(std::string_view body, std::size_t unit) {
    const auto at = [&](std::size_t i, char c) {
        return i + unit <= body.size() && body[i] == c && (unit == 1 || body[i + 1] == '\0');
    };
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < body.size(); i += unit) {
        if (at(i, '\r') && at(i + unit, '\n')) {
            i += unit;
        } else if (!at(i, '\r') && !at(i, '\n')) {
            continue;
        }
        lines.push_back(body.substr(start, i + unit - start));
        start = i + unit;
    }
    if (start < body.size()) {
        lines.push_back(body.substr(start));
    }
    return lines;
}

// The text of a line in UTF-8: the bytes themselves, or the UTF-16 units decoded, U+FFFD for
// each unit that is no character.
std::string Text(std::string_view raw, std::size_t unit) {
    if (unit == 1) {
        return std::string(raw);
    }
    std::string text;
    const auto put = [&](unsigned code) {
        if (code < 0x80) {
            text += static_cast<char>(code);
            return;
        }
        const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        const unsigned lead[] = {0, 0xC0, 0xE0, 0xF0};
        text += static_cast<char>(lead[extra] | code >> (6 * extra));
        for (int k = extra - 1; k >= 0; --k) {
            text += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
        }
    };
    const auto unitAt = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(raw[i])) |
               static_cast<unsigned>(static_cast<unsigned char>(raw[i + 1])) << 8;
    };
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const unsigned u = unitAt(i);
        const bool high = u >= 0xD800 && u < 0xDC00;
        const unsigned next = i + 3 < raw.size() ? unitAt(i + 2) : 0;
        if (high && next >= 0xDC00 && next < 0xE000) {
            put(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
            i += 2;
        } else {
            put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
        }
    }
    return text;
}

bool EndsLine(std::string_view text) {
    return text.ends_with('\n') || text.ends_with('\r');
}

// The key of a line, when it is a key line.
bool IsLineOfKey(std::string_view text, std::string_view key) {
    const std::string_view trimmed = Trim(text);
    const std::size_t equals = trimmed.find('=');
    return !trimmed.starts_with(';') &&
           !(trimmed.starts_with('[') && trimmed.find(']') != std::string_view::npos) &&
           equals != std::string_view::npos && SameName(Trim(trimmed.substr(0, equals)), key);
}

bool Refused(const Write& w, std::size_t unit) {
    if (w.Erase) {
        return false;
    }
    const std::string_view section = Trim(w.Section);
    const std::string_view key = Trim(w.Key);
    const auto breaks = [](std::string_view s) {
        return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    return breaks(section) || breaks(key) || breaks(w.Value) ||
           section.find(']') != std::string_view::npos || key.starts_with(';') ||
           key.starts_with('[') || key.find('=') != std::string_view::npos ||
           (unit == 2 && !(IsUtf8(section) && IsUtf8(key) && IsUtf8(w.Value)));
}

void CheckOnlyTheKeyChanged(std::string_view old, std::string_view now, const Write& w) {
    const Layout before = LayoutOf(old);
    const Layout after = LayoutOf(now);
    if (after.Mark != before.Mark || after.Tail != before.Tail) {
        InvariantBroken("a write changed the file's mark or its odd last byte");
    }
    const std::size_t unit = before.Unit;
    const std::vector<std::string_view> a = RawLines(before.Body, unit);
    const std::vector<std::string_view> b = RawLines(after.Body, unit);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
        ++suffix;
    }
    std::vector<std::string> removed;
    std::vector<std::string> added;
    for (std::size_t i = prefix; i < a.size() - suffix; ++i) {
        removed.push_back(Text(a[i], unit));
    }
    for (std::size_t i = prefix; i < b.size() - suffix; ++i) {
        added.push_back(Text(b[i], unit));
    }
    // A last line without a line end gets one before anything is added after it.
    if (!removed.empty() && !EndsLine(removed.back()) && !added.empty() &&
        added.front() == removed.back() + "\r\n") {
        added.erase(added.begin());
        removed.pop_back();
    }
    if (removed.empty() && added.empty()) {
        return; // the key's line was rewritten as it stood
    }
    const std::string_view section = Trim(w.Section);
    const std::string_view key = Trim(w.Key);
    if (removed.size() > 1 || added.empty() || added.size() > 2) {
        InvariantBroken("a write changed more than the key's line");
    }
    if (!removed.empty() && (added.size() != 1 || !IsLineOfKey(removed.front(), key))) {
        InvariantBroken("a write replaced a line that is not the key's");
    }
    if (added.size() == 2 && added.front() != "[" + std::string(section) + "]\r\n") {
        InvariantBroken("a section was added with a header other than its name");
    }
    const std::string& line = added.back();
    const std::string tail = "=" + w.Value + "\r\n";
    if (!line.ends_with(tail) || !SameName(line.substr(0, line.size() - tail.size()), key)) {
        InvariantBroken("the key's line is not key=value CR LF");
    }
}

// The section a header line opens, when it is one.
bool IsHeaderOf(std::string_view text, std::string_view section, bool& isHeader) {
    const std::string_view trimmed = Trim(text);
    const std::size_t close = trimmed.find(']');
    isHeader = trimmed.starts_with('[') && close != std::string_view::npos;
    return isHeader && SameName(Trim(trimmed.substr(1, close - 1)), section);
}

void CheckOnlyTheSectionErased(std::string_view old, std::string_view now, const Write& w) {
    const Layout before = LayoutOf(old);
    const Layout after = LayoutOf(now);
    if (after.Mark != before.Mark || after.Tail != before.Tail) {
        InvariantBroken("an erase changed the file's mark or its odd last byte");
    }
    std::string kept;
    bool inside = false;
    for (const std::string_view raw : RawLines(before.Body, before.Unit)) {
        bool isHeader = false;
        const bool opens = IsHeaderOf(Text(raw, before.Unit), Trim(w.Section), isHeader);
        inside = isHeader ? opens : inside;
        if (!inside) {
            kept += raw;
        }
    }
    if (kept != after.Body) {
        InvariantBroken("an erase changed other lines than its section's");
    }
}

std::string ExpectedRead(std::string_view value) {
    std::string_view v = Trim(value);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v.substr(0, 2047));
}

void CheckReadsBack(const platform::TIniFile& ini, const std::vector<Write>& writes) {
    std::map<std::pair<std::string, std::string>, const Write*> last;
    for (const Write& w : writes) {
        if (w.Erase) {
            std::erase_if(last, [&](const auto& entry) {
                return entry.first.first == Lower(Trim(w.Section));
            });
        }
        last[{Lower(Trim(w.Section)), Lower(Trim(w.Key))}] = &w;
    }
    for (const auto& [names, w] : last) {
        const std::string expected = w->Erase ? "\x01missing" : ExpectedRead(w->Value);
        if (ini.ReadString(w->Section, w->Key, "\x01missing") != expected) {
            InvariantBroken("a key does not read back as written");
        }
    }
}

// The file after each write made on its own, in order; false at the first refused one.
bool OneAtATime(const ScratchFile& file, const std::vector<Write>& writes) {
    for (const Write& w : writes) {
        try {
            platform::TIniFile one(file.Path());
            if (w.Erase) {
                one.EraseSection(w.Section);
            } else {
                one.WriteString(w.Section, w.Key, w.Value);
            }
        } catch (const platform::EIniFileException&) {
            return false;
        }
    }
    return true;
}

// A file of the chosen kind around body.
std::string FileOfKind(unsigned kind, std::string_view body) {
    switch (kind) {
    case 1:
        return "\xEF\xBB\xBF" + std::string(body);
    case 2:
        return "\xFF\xFE" + std::string(body);
    case 3: {
        std::string file = "\xFF\xFE";
        for (const char c : body) {
            file += c;
            file += '\0';
        }
        return file;
    }
    default:
        return std::string(body);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile file("fuzz-ini");
    static const ScratchFile copy("fuzz-ini-copy");
    FuzzedDataProvider in(data, size);
    const auto mode = in.ConsumeIntegral<std::uint8_t>();
    const unsigned kind = mode & 3u;
    const std::size_t count = 1 + (mode >> 2 & 3u);
    std::vector<Write> writes(count);
    for (std::size_t i = 0; i < count; ++i) {
        Write& w = writes[i];
        w.Erase = (mode >> (4 + i) & 1u) != 0;
        w.Section = in.ConsumeRandomLengthString(32);
        w.Key = in.ConsumeRandomLengthString(32);
        w.Value = in.ConsumeRandomLengthString(3000);
    }
    const std::string old = FileOfKind(kind, in.ConsumeRemainingBytesAsString());
    const std::size_t unit = LayoutOf(old).Unit;
    file.Write(old);

    platform::TIniFile ini(file.Path());
    bool refused = false;
    try {
        const auto make = [&ini](const Write& w) {
            if (w.Erase) {
                ini.EraseSection(w.Section);
            } else {
                ini.WriteString(w.Section, w.Key, w.Value);
            }
        };
        if (count == 1) {
            make(writes[0]);
        } else {
            platform::TIniBatch batch(ini);
            for (const Write& w : writes) {
                make(w);
            }
            batch.Commit();
        }
    } catch (const platform::EIniFileException& error) {
        if (error.what() != "Unable to write to " + file.Path()) {
            InvariantBroken("a refused write raised the wrong message");
        }
        refused = true;
    }
    const bool expectRefused =
        std::any_of(writes.begin(), writes.end(), [&](const Write& w) { return Refused(w, unit); });
    if (refused != expectRefused) {
        InvariantBroken(refused ? "a write that reads back was refused"
                                : "a write that cannot read back was made");
    }
    const std::string now = file.Read();
    if (refused) {
        if (now != old) {
            InvariantBroken("a refused write changed the file");
        }
        return 0;
    }
    if (count == 1 && writes[0].Erase) {
        CheckOnlyTheSectionErased(old, now, writes[0]);
    } else if (count == 1) {
        CheckOnlyTheKeyChanged(old, now, writes[0]);
    } else {
        copy.Write(old);
        if (!OneAtATime(copy, writes) || copy.Read() != now) {
            InvariantBroken("a batch made other bytes than its writes one at a time");
        }
    }
    CheckReadsBack(ini, writes);
    return 0;
}
