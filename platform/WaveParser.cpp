/*
 * Walks the chunks of a WAV image in one pass, keeping the checked format and the location of the
 * samples until both are known, in whichever order they come. The result points into the caller's
 * bytes; nothing is copied. An unacceptable format ends the parse at once, while chunks with other
 * ids are stepped over.
 */
#include "WaveParser.h"

#include <cstring>

namespace platform {

namespace {

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more moved up 24 bits
    // would not fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsId(const std::uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

constexpr std::size_t ChunkHeader = 8;
constexpr std::size_t PcmFormatSize = 16;
constexpr std::uint16_t PcmTag = 1;

struct Format {
    std::uint16_t Channels;
    std::uint32_t Rate;
    std::uint16_t BlockAlign;
    std::uint16_t Bits;
};

// Bytes past the first 16 are ignored, and the byte rate at offset 8 is skipped unchecked.
std::optional<Format> ReadFormat(const std::uint8_t* body, std::size_t bodySize) {
    if (bodySize < PcmFormatSize) {
        return std::nullopt;
    }
    Format f{ReadU16(body + 2), ReadU32(body + 4), ReadU16(body + 12), ReadU16(body + 14)};
    // The block align must match exactly, 4 for 16-bit stereo, so it is never zero when
    // ParseWaveImage divides by it.
    if (ReadU16(body) != PcmTag || (f.Channels != 1 && f.Channels != 2) ||
        (f.Bits != 8 && f.Bits != 16) || f.Rate < MinWaveRate || f.Rate > MaxWaveRate ||
        f.BlockAlign != f.Channels * (f.Bits / 8)) {
        return std::nullopt;
    }
    return f;
}

} // namespace

std::optional<WaveView> ParseWaveImage(const void* image, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    if (bytes == nullptr || size < 12 || !IsId(bytes, "RIFF") || !IsId(bytes + 8, "WAVE")) {
        return std::nullopt;
    }
    std::optional<Format> format;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    // Every step compares against what is left of the buffer, never against pos + length, so a
    // chunk size near 2^32 cannot wrap the arithmetic.
    std::size_t pos = 12;
    while (size - pos >= ChunkHeader && !(format && data)) {
        const std::uint8_t* chunk = bytes + pos;
        const std::size_t declared = ReadU32(chunk + 4);
        const std::size_t left = size - pos - ChunkHeader;
        const std::size_t bodySize = declared < left ? declared : left;
        if (IsId(chunk, "fmt ") && !format) {
            format = ReadFormat(chunk + ChunkHeader, bodySize);
            if (!format) {
                return std::nullopt;
            }
        } else if (IsId(chunk, "data") && !data) {
            data = chunk + ChunkHeader;
            dataSize = bodySize;
        }
        // Going on only when declared is below left keeps pos within size, pad included: with 10
        // left and 9 declared, pos lands exactly on size.
        if (declared >= left) {
            break;
        }
        // Chunks are padded to an even length; a missing pad byte at the very end is harmless.
        pos += ChunkHeader + declared + (declared & 1);
    }
    if (!format || data == nullptr) {
        return std::nullopt;
    }
    WaveView view;
    view.Channels = format->Channels;
    view.BitsPerSample = format->Bits;
    view.SampleRate = format->Rate;
    view.Data = data;
    // Rounds down: 10 bytes at a block align of 4 give 2 frames. Zero frames still counts as
    // success.
    view.FrameCount = dataSize / format->BlockAlign;
    return view;
}

} // namespace platform
