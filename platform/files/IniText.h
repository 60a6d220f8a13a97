#pragma once
// The contents of an INI file in memory: its lines as they stand in the file and what each one
// means, the lookup of a key and the writing of one. It does no file access of its own.
//
// A line is a section header when it starts with "[" and holds a "]" (whatever follows the "]"
// is ignored), a comment when it starts with ";", and a key line when it holds "=" otherwise;
// blanks around names and values are dropped, and names compare without regard to case (ASCII).
// The first section of a name and the first key of a name in it count; a section runs from its
// header to the next one. The byte-order mark and the line ends are those of TextEncoding.h.
//
// A write replaces the key's line in place, or adds the key after the last non-blank line of its
// section (where the private-profile functions put it too, so that the blank lines that separate
// it from the next section stay below it), or appends the section at the end. A line it writes
// ends CR LF and is in the file's encoding; every other byte of the file stays as it was.
// Erasing a section takes out its header and every line up to the next header, comments and
// blank lines included.

#include "TextEncoding.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// text without the blanks (spaces and tabs) around it, as names and values are read.
std::string_view TrimBlanks(std::string_view text);

class TIniText {
  public:
    explicit TIniText(std::string bytes);
    // Its lines point into itself.
    TIniText(const TIniText&) = delete;
    TIniText& operator=(const TIniText&) = delete;

    // The value of key in section, blanks around it dropped; nothing when either is missing.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Writes key=value into section, whose names come without surrounding blanks. False, with
    // nothing changed, when the line cannot be written in the file's encoding.
    bool Write(std::string_view section, std::string_view key, std::string_view value);

    // Takes out every section of the name (a name without surrounding blanks), so that no
    // reading finds it again. False, with nothing changed, when the file has no such section.
    bool EraseSection(std::string_view section);

    // The whole file as it now stands.
    std::string Bytes() const;

  private:
    struct TLine {
        std::string_view Raw;  // the bytes in the file, line end included
        bool Ended = false;    // false for a last line without a line end
        std::string_view Text; // what the bytes say, line end left out
        bool Blank = false;
        bool IsSection = false;
        bool IsKey = false;
        std::string_view Name;
        std::string_view Value;
    };
    struct TLocation {
        std::optional<std::size_t> Section;
        std::size_t SectionEnd = 0;
        std::optional<std::size_t> Key;
    };

    static TLine Classify(std::string_view raw, bool ended, std::string_view text);
    TLocation Locate(std::string_view section, std::string_view key) const;
    // The line holding text and a line end in the file's encoding; nothing when text cannot be
    // written in it.
    std::optional<TLine> NewLine(std::string_view text);

    const std::string FBytes;
    TTextLayout FLayout;
    std::string FDecoded;             // the text of a UTF-16 file's lines
    std::deque<std::string> FWritten; // bytes and text of the lines written since
    std::vector<TLine> FLines;
};

} // namespace platform
