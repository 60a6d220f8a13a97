#pragma once
// Files as Windows' editors save "Unicode": UTF-16 little-endian after the mark FF FE. Written
// here from the characters, not through the code under test, so that a test's file and the
// bytes it expects stand on their own.

#include <string>
#include <string_view>

namespace testfiles {

// The UTF-16 LE bytes of text, without a mark.
inline std::string Utf16Le(std::u32string_view text) {
    std::string bytes;
    const auto unit = [&](char32_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8 & 0xFF);
    };
    for (const char32_t c : text) {
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

// A whole UTF-16 LE file: the mark, then text.
inline std::string Utf16LeFile(std::u32string_view text) {
    return "\xFF\xFE" + Utf16Le(text);
}

} // namespace testfiles
