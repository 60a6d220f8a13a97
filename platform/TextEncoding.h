#pragma once
// How the bytes of a text file stand for its lines. A file is 8-bit text, which may open with
// the UTF-8 byte-order mark, or UTF-16 little-endian text after its mark (FF FE), as Windows'
// editors save "Unicode". A line ends at CR LF, LF or CR alike, so no CR is ever part of a line's
// text. Lines are handed out as the bytes they take in the file, so that a writer can keep every
// line it does not change byte for byte; their text is UTF-8 for a UTF-16 file and the bytes as
// they stand for an 8-bit one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TTextEncoding { Bytes, Utf16Le };

// A file's bytes taken apart: the byte-order mark (empty, EF BB BF or FF FE), the lines, and the
// odd last byte of a UTF-16 file, which belongs to no character.
struct TTextLayout {
    TTextEncoding Encoding = TTextEncoding::Bytes;
    std::string_view Mark;
    std::string_view Body;
    std::string_view Tail;
};

TTextLayout DetectLayout(std::string_view bytes);

// One line of a body: its bytes with its line end, and how many of them the line end takes (0
// for a last line without one).
struct TRawLine {
    std::string_view Raw;
    std::size_t EndLength = 0;

    std::string_view Content() const { return Raw.substr(0, Raw.size() - EndLength); }
};

std::vector<TRawLine> SplitLines(std::string_view body, TTextEncoding encoding);

// Appends the text of content (a line without its end) to out: the bytes themselves, or for
// UTF-16 their UTF-8 form, with U+FFFD for each unit that is no character.
void AppendText(std::string& out, std::string_view content, TTextEncoding encoding);

// Appends text in the encoding to out. False, with out as it was, when text cannot be written
// in it: for UTF-16, text that is not valid UTF-8.
bool AppendEncoded(std::string& out, std::string_view text, TTextEncoding encoding);

} // namespace platform
