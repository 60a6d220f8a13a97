#pragma once
// The tone generator's enumerations and counts: the vocabulary that the component's face, the
// synthesis, the envelope and the Reference variant all speak.

#include <cstdint>

using TTGBool = std::int32_t;
inline constexpr TTGBool tgFalse = 0;
inline constexpr TTGBool tgTrue = -1;

// Waveform of the main tone and of each AM level.
enum TTGWave : std::uint8_t { tgSine, tgSquare, tgTriangle, tgSawtooth, tgNoise };
// Sample width: 16-bit signed or 8-bit unsigned samples.
enum TTGResolution : std::uint8_t { tg16Bit, tg8Bit };
// Sample rate: 96 000 or 44 100 samples per second.
enum TTGQuality : std::uint8_t { tgHiQ, tgLoQ };
// Index 0..7 into the AM level arrays.
enum TTGAMLevel : std::uint8_t {
    tgAMLevel1,
    tgAMLevel2,
    tgAMLevel3,
    tgAMLevel4,
    tgAMLevel5,
    tgAMLevel6,
    tgAMLevel7,
    tgAMLevel8
};
// The range of every percentage, 0..100.
using TTGPercentage = std::uint8_t;

inline constexpr int TGAMLevelCount = 8;

// Bytes after the sample data in every image, outside the sizes its header declares. A last
// frame that straddles the end of the data is written whole, partly into them.
inline constexpr int TGTailSize = 32;
