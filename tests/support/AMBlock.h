#pragma once
// The AM level table's 100-byte stored form, built by hand for tests (the last index, then
// amplitude, waveform and frequency bits of each level, little-endian), and its hexadecimal text
// as a song file holds it.

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

struct AMBlockLevel {
    std::int32_t Amplitude = 0;
    std::uint32_t Wave = 0;
    float Frequency = 0.5f;
};

// The window's generator's table: amplitude 0, levels 1..4 square (1), 5..8 sine (0),
// frequencies 0.5 .. 4.0.
inline std::array<AMBlockLevel, 8> ToneGen1Levels() {
    std::array<AMBlockLevel, 8> levels{};
    for (int k = 0; k < 8; ++k) {
        levels[static_cast<std::size_t>(k)] = {0, k < 4 ? 1u : 0u, (k + 1) / 2.0f};
    }
    return levels;
}

inline std::vector<std::uint8_t> AMBlock(const std::array<AMBlockLevel, 8>& levels,
                                         std::int32_t last = 7) {
    std::vector<std::uint8_t> bytes;
    const auto put = [&](std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
        }
    };
    put(static_cast<std::uint32_t>(last));
    for (const AMBlockLevel& level : levels) {
        put(static_cast<std::uint32_t>(level.Amplitude));
        put(level.Wave);
        put(std::bit_cast<std::uint32_t>(level.Frequency));
    }
    return bytes;
}

inline std::string HexText(const std::vector<std::uint8_t>& bytes, bool upper = true) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}
