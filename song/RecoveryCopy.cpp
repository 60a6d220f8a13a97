/*
 * Keeps the note of a recovery copy beside the song in one INI file. Writing cuts the song's file
 * name into parts, percent-encodes each and stores them under numbered keys; reading joins the
 * parts again and decodes the whole. The song itself goes through WriteSong and ReadSong, so a
 * copy holds the tracks and sounds just as a save does.
 */
#include "RecoveryCopy.h"

#include "Song.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

const std::string Section = "Recovery";
const std::string FileKey = "File";
// Bytes of a name a key holds: at most 1800 characters once encoded, well within what a read
// of a key gives back (2047).
constexpr std::size_t NameBytesPerKey = 600;

std::string Encoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // As unsigned char, a byte from 0x80 up stays non-negative, which isalnum requires and the
        // digit lookups below need: 0xE4 gives 14 and 4, so "%E4".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || std::strchr("/._-~", c) != nullptr) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The bytes of an encoded name; a "%" without two hexadecimal digits stands for itself.
std::string Decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            // Skips the two digits just used; the loop's own step passes the "%".
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Parts count from 0 but keys from 1, so the bare "File" stays free for the older unencoded form.
std::string PartKey(std::size_t part) {
    return FileKey + std::to_string(part + 1);
}

} // namespace

void WriteRecoveryCopy(const std::string& path, const Song& song, const TRecoveryNote& note) {
    platform::TIniFile ini(path, platform::TIniAccess::Private);
    // The callback runs inside WriteSong's batch, so song and note reach the file in the same
    // replace.
    WriteSong(ini, song, [&note](platform::TIniFile& copy) {
        // Whatever an older copy noted goes: a longer name had more parts.
        copy.EraseSection(Section);
        const std::string_view name = note.SongFile;
        // The name is cut before encoding, so no "%XX" is split between keys: 1300 bytes give
        // parts of 600, 600 and 100. An empty name writes no part.
        for (std::size_t part = 0; part * NameBytesPerKey < name.size(); ++part) {
            copy.WriteString(Section, PartKey(part),
                             Encoded(name.substr(part * NameBytesPerKey, NameBytesPerKey)));
        }
        copy.WriteString(Section, "Time", note.Time);
    });
}

TRecoveryNote ReadRecoveryNote(const platform::TIniFile& ini) {
    TRecoveryNote note{{}, ini.ReadString(Section, "Time", "")};
    std::string encoded;
    for (std::size_t part = 0;; ++part) {
        const std::string piece = ini.ReadString(Section, PartKey(part), "");
        // The first missing or empty part ends the name, so the keys must be numbered without a
        // gap.
        if (piece.empty()) {
            break;
        }
        encoded += piece;
    }
    // The value of the old key "File" is taken as it stands: decoding it would alter a name that
    // really contains "%41".
    note.SongFile = encoded.empty() ? ini.ReadString(Section, FileKey, "") : Decoded(encoded);
    return note;
}

TRecoveredSong ReadRecoveryCopy(const std::string& path) {
    const platform::TIniFile ini(path, platform::TIniAccess::Private);
    return {ReadSong(ini).Value, ReadRecoveryNote(ini)};
}
