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
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

TIniText::TIniText(std::string bytes) : FBytes(std::move(bytes)), FLayout(DetectLayout(FBytes)) {
    const std::vector<TRawLine> raw = SplitLines(FLayout.body, FLayout.encoding);
    FLines.reserve(raw.size());
    if (FLayout.encoding == TTextEncoding::Bytes) {
        for (const TRawLine& line : raw) {
            FLines.push_back(Classify(line.raw, line.endLength > 0, line.Content()));
        }
        return;
    }
    // All the text first, so that it no longer moves when the lines point into it.
    std::vector<std::size_t> ends;
    ends.reserve(raw.size());
    for (const TRawLine& line : raw) {
        AppendText(FDecoded, line.Content(), FLayout.encoding);
        ends.push_back(FDecoded.size());
    }
    const std::string_view decoded = FDecoded;
    std::size_t start = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        FLines.push_back(
            Classify(raw[i].raw, raw[i].endLength > 0, decoded.substr(start, ends[i] - start)));
        start = ends[i];
    }
}

TIniText::TLine TIniText::Classify(std::string_view raw, bool ended, std::string_view text) {
    TLine line;
    line.raw = raw;
    line.ended = ended;
    line.text = text;
    text = TrimBlanks(text);
    line.blank = text.empty();
    const std::size_t close = text.find(']');
    const std::size_t equals = text.find('=');
    if (text.starts_with('[') && close != std::string_view::npos) {
        line.isSection = true;
        line.name = TrimBlanks(text.substr(1, close - 1));
    } else if (!text.starts_with(';') && equals != std::string_view::npos) {
        line.isKey = true;
        line.name = TrimBlanks(text.substr(0, equals));
        line.value = TrimBlanks(text.substr(equals + 1));
    }
    return line;
}

TIniText::TLocation TIniText::Locate(std::string_view section, std::string_view key) const {
    TLocation at;
    std::size_t i = 0;
    for (; i < FLines.size() && !at.section; ++i) {
        if (FLines[i].isSection && SameAsciiName(FLines[i].name, section)) {
            at.section = i;
        }
    }
    for (; at.section && i < FLines.size() && !FLines[i].isSection; ++i) {
        if (!at.key && FLines[i].isKey && SameAsciiName(FLines[i].name, key)) {
            at.key = i;
        }
    }
    at.sectionEnd = i;
    return at;
}

std::optional<std::string_view> TIniText::Find(std::string_view section,
                                               std::string_view key) const {
    const TLocation at = Locate(section, key);
    if (!at.key) {
        return std::nullopt;
    }
    return FLines[*at.key].value;
}

std::optional<TIniText::TLine> TIniText::NewLine(std::string_view text) {
    std::string raw;
    if (!AppendEncoded(raw, text, FLayout.encoding) ||
        !AppendEncoded(raw, LineEnd, FLayout.encoding)) {
        return std::nullopt;
    }
    const std::string_view stored = FWritten.emplace_back(std::move(raw));
    if (FLayout.encoding == TTextEncoding::Bytes) {
        return Classify(stored, true, stored.substr(0, text.size()));
    }
    return Classify(stored, true, FWritten.emplace_back(text));
}

bool TIniText::Write(std::string_view section, std::string_view key, std::string_view value) {
    const TLocation at = Locate(section, key);
    const auto keyLine = [&](std::string_view name) {
        return NewLine(std::string(name).append("=").append(value));
    };
    if (at.key) {
        std::optional<TLine> line = keyLine(FLines[*at.key].name);
        if (!line) {
            return false;
        }
        FLines[*at.key] = *line;
        return true;
    }

    std::vector<TLine> added;
    std::size_t insert = FLines.size();
    if (at.section) {
        insert = *at.section + 1;
        for (std::size_t i = insert; i < at.sectionEnd; ++i) {
            if (!FLines[i].blank) {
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
    std::optional<TLine> line = keyLine(key);
    if (!line) {
        return false;
    }
    added.push_back(*line);

    // Only the last line can lack a line end; it gets one before a line goes after it.
    if (insert > 0 && !FLines[insert - 1].ended) {
        std::string raw(FLines[insert - 1].raw);
        AppendEncoded(raw, LineEnd, FLayout.encoding);
        FLines[insert - 1].raw = FWritten.emplace_back(std::move(raw));
        FLines[insert - 1].ended = true;
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(insert), added.begin(), added.end());
    return true;
}

bool TIniText::EraseSection(std::string_view section) {
    std::vector<TLine> kept;
    kept.reserve(FLines.size());
    bool inside = false;
    for (const TLine& line : FLines) {
        if (line.isSection) {
            inside = SameAsciiName(line.name, section);
        }
        if (!inside) {
            kept.push_back(line);
        }
    }
    if (kept.size() == FLines.size()) {
        return false;
    }
    FLines = std::move(kept);
    return true;
}

std::string TIniText::Bytes() const {
    std::size_t size = FLayout.mark.size() + FLayout.tail.size();
    for (const TLine& line : FLines) {
        size += line.raw.size();
    }
    std::string bytes;
    bytes.reserve(size);
    bytes += FLayout.mark;
    for (const TLine& line : FLines) {
        bytes += line.raw;
    }
    bytes += FLayout.tail;
    return bytes;
}

} // namespace platform
