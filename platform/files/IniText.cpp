/*
 * Keeps an INI file as a list of lines that are views into stored text, so that an edit changes
 * the list and leaves the bytes of untouched lines alone. Construction splits the bytes and
 * classifies each line; lookups and writes then go through one search for the section and key. New
 * lines get storage of their own in the object, and output joins the raw bytes of the lines again.
 * The views stay valid only while the object lives, and nothing is removed from its storage before
 * then.
 */
#include "IniText.h"

#include "AsciiCase.h"

#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view LineEnd = "\r\n";

} // namespace

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // For "  a b " first is 2 and the last non-blank is 4, which gives 3 characters. The result is
    // a view into the argument, not a copy.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// FLayout is detected from the member FBytes, which is declared before it and therefore already
// filled; the parameter has been moved from by then.
TIniText::TIniText(std::string bytes) : FBytes(std::move(bytes)), FLayout(DetectLayout(FBytes)) {
    const std::vector<TRawLine> raw = SplitLines(FLayout.Body, FLayout.Encoding);
    FLines.reserve(raw.size());
    if (FLayout.Encoding == TTextEncoding::Bytes) {
        for (const TRawLine& line : raw) {
            FLines.push_back(Classify(line.Raw, line.EndLength > 0, line.Content()));
        }
        return;
    }
    // All the text first, so that it no longer moves when the lines point into it.
    std::vector<std::size_t> ends;
    ends.reserve(raw.size());
    for (const TRawLine& line : raw) {
        AppendText(FDecoded, line.Content(), FLayout.Encoding);
        ends.push_back(FDecoded.size());
    }
    const std::string_view decoded = FDecoded;
    std::size_t start = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Contents "ab" and "cde" give ends 2 and 5, so the second line's text is the 3 bytes from
        // offset 2.
        FLines.push_back(
            Classify(raw[i].Raw, raw[i].EndLength > 0, decoded.substr(start, ends[i] - start)));
        start = ends[i];
    }
}

TIniText::TLine TIniText::Classify(std::string_view raw, bool ended, std::string_view text) {
    TLine line;
    line.Raw = raw;
    line.Ended = ended;
    line.Text = text;
    text = TrimBlanks(text);
    line.Blank = text.empty();
    const std::size_t close = text.find(']');
    const std::size_t equals = text.find('=');
    // The header test comes first, so "[a=b]" is a section, while "[x=1" without a "]" is a key
    // line named "[x".
    if (text.starts_with('[') && close != std::string_view::npos) {
        line.IsSection = true;
        line.Name = TrimBlanks(text.substr(1, close - 1));
    } else if (!text.starts_with(';') && equals != std::string_view::npos) {
        line.IsKey = true;
        line.Name = TrimBlanks(text.substr(0, equals));
        // Only the first "=" splits the line: "a=b=c" has the value "b=c".
        line.Value = TrimBlanks(text.substr(equals + 1));
    }
    return line;
}

TIniText::TLocation TIniText::Locate(std::string_view section, std::string_view key) const {
    TLocation at;
    std::size_t i = 0;
    for (; i < FLines.size() && !at.Section; ++i) {
        if (FLines[i].IsSection && SameAsciiName(FLines[i].Name, section)) {
            at.Section = i;
        }
    }
    // The scan goes on after the key is found, because SectionEnd must be the next header or the
    // end of the file. Without a matching section it is the number of lines.
    for (; at.Section && i < FLines.size() && !FLines[i].IsSection; ++i) {
        if (!at.Key && FLines[i].IsKey && SameAsciiName(FLines[i].Name, key)) {
            at.Key = i;
        }
    }
    at.SectionEnd = i;
    return at;
}

std::optional<std::string_view> TIniText::Find(std::string_view section,
                                               std::string_view key) const {
    const TLocation at = Locate(section, key);
    if (!at.Key) {
        return std::nullopt;
    }
    return FLines[*at.Key].Value;
}

std::optional<TIniText::TLine> TIniText::NewLine(std::string_view text) {
    std::string raw;
    if (!AppendEncoded(raw, text, FLayout.Encoding) ||
        !AppendEncoded(raw, LineEnd, FLayout.Encoding)) {
        return std::nullopt;
    }
    // A deque keeps its elements in place as it grows, so views into earlier strings, even short
    // ones stored inside the string object, stay valid.
    const std::string_view stored = FWritten.emplace_back(std::move(raw));
    if (FLayout.Encoding == TTextEncoding::Bytes) {
        return Classify(stored, true, stored.substr(0, text.size()));
    }
    return Classify(stored, true, FWritten.emplace_back(text));
}

bool TIniText::Write(std::string_view section, std::string_view key, std::string_view value) {
    const TLocation at = Locate(section, key);
    const auto keyLine = [&](std::string_view name) {
        return NewLine(std::string(name).append("=").append(value));
    };
    if (at.Key) {
        // The key keeps the file's spelling: writing 130 to "tempo" over "Tempo = 120" gives
        // "Tempo=130".
        std::optional<TLine> line = keyLine(FLines[*at.Key].Name);
        if (!line) {
            return false;
        }
        FLines[*at.Key] = *line;
        return true;
    }

    std::vector<TLine> added;
    std::size_t insert = FLines.size();
    if (at.Section) {
        insert = *at.Section + 1;
        // With the header at 2, a key at 3, a blank at 4 and SectionEnd 5, insert becomes 4, above
        // the blank line.
        for (std::size_t i = insert; i < at.SectionEnd; ++i) {
            if (!FLines[i].Blank) {
                insert = i + 1;
            }
        }
    } else {
        std::optional<TLine> header = NewLine(std::string("[").append(section).append("]"));
        if (!header) {
            return false;
        }
        added.push_back(*header);
    }
    // Both lines are built before FLines is touched, so a refusal here leaves the contents as they
    // were.
    std::optional<TLine> line = keyLine(key);
    if (!line) {
        return false;
    }
    added.push_back(*line);

    // Only the last line can lack a line end; it gets one before a line goes after it.
    if (insert > 0 && !FLines[insert - 1].Ended) {
        std::string raw(FLines[insert - 1].Raw);
        AppendEncoded(raw, LineEnd, FLayout.Encoding);
        FLines[insert - 1].Raw = FWritten.emplace_back(std::move(raw));
        FLines[insert - 1].Ended = true;
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insert), added.begin(), added.end());
    return true;
}

bool TIniText::EraseSection(std::string_view section) {
    std::vector<TLine> kept;
    kept.reserve(FLines.size());
    bool inside = false;
    for (const TLine& line : FLines) {
        if (line.IsSection) {
            inside = SameAsciiName(line.Name, section);
        }
        if (!inside) {
            kept.push_back(line);
        }
    }
    // A matching section loses at least its header, so equal counts mean that none matched.
    if (kept.size() == FLines.size()) {
        return false;
    }
    FLines = std::move(kept);
    return true;
}

std::string TIniText::Bytes() const {
    std::size_t size = FLayout.Mark.size() + FLayout.Tail.size();
    for (const TLine& line : FLines) {
        size += line.Raw.size();
    }
    std::string bytes;
    bytes.reserve(size);
    bytes += FLayout.Mark;
    for (const TLine& line : FLines) {
        bytes += line.Raw;
    }
    bytes += FLayout.Tail;
    return bytes;
}

} // namespace platform
