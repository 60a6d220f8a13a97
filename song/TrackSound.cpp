/*
 * Converts the parts of a track's sound to and from their stored forms: a waveform to a word, and
 * the AM levels to a block of little-endian words. Writing splits the table into three parallel
 * arrays for the shared encoder. Reading checks the block before it uses it and gives either a
 * whole table or nothing.
 */
#include "TrackSound.h"

#include "AMArrayData.h"
#include "AsciiCase.h"

#include <bit>

namespace {

// Indexed by the value of TTGWave, and the search below casts an index back to it, so the order
// must follow the enumeration.
constexpr std::array<std::string_view, 5> WaveformNames = {"sine", "square", "triangle", "sawtooth",
                                                           "noise"};

std::uint32_t GetWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return tonegen::AMWordAt(bytes.data() + offset);
}

} // namespace

std::string_view WaveformName(TTGWave wave) {
    // A value past the table is named as noise, so the index never leaves the array.
    return wave < WaveformNames.size() ? WaveformNames[wave] : WaveformNames[tgNoise];
}

std::optional<TTGWave> WaveformOfName(std::string_view name) {
    for (std::size_t w = 0; w < WaveformNames.size(); ++w) {
        if (platform::SameAsciiName(name, WaveformNames[w])) {
            return static_cast<TTGWave>(w);
        }
    }
    return std::nullopt;
}

std::vector<std::uint8_t> AMArrayData(const AMLevelTable& levels) {
    std::array<std::int16_t, TGAMLevelCount> amplitudes{};
    std::array<TTGWave, TGAMLevelCount> waveforms{};
    std::array<float, TGAMLevelCount> frequencies{};
    for (std::size_t k = 0; k < TGAMLevelCount; ++k) {
        amplitudes[k] = levels[k].Amplitude;
        waveforms[k] = levels[k].Waveform;
        frequencies[k] = levels[k].Frequency;
    }
    const auto bytes = tonegen::AMArrayBytes(amplitudes, waveforms, frequencies);
    return {bytes.begin(), bytes.end()};
}

std::optional<AMLevelTable> ReadAMArrayData(std::span<const std::uint8_t> bytes) {
    // Levels past the stored last index keep these defaults.
    AMLevelTable levels = ToneGen1AMLevels();
    constexpr std::size_t word = tonegen::AMWordSize;
    if (bytes.size() != tonegen::AMArrayDataSize) {
        return std::nullopt;
    }
    // Read as signed: FFFFFFFF is -1, so the loop never runs and the defaults come back.
    const auto last = static_cast<std::int32_t>(GetWord(bytes, 0));
    if (last > tonegen::AMLastIndex) {
        return std::nullopt;
    }
    for (std::int32_t k = 0; k <= last; ++k) {
        // The first word is the last index, then come three words a level: level 2 starts at 4 + 3
        // * 4 * 2 = 28.
        const std::size_t at = word + tonegen::AMLevelWords * word * static_cast<std::size_t>(k);
        const std::uint32_t wave = GetWord(bytes, at + word);
        const auto frequency = std::bit_cast<float>(GetWord(bytes, at + 2 * word));
        // Tested before the cast to TTGWave; one bad level refuses the whole block, even if
        // earlier ones were read.
        if (wave > tgNoise || !tonegen::IsUsableAMFrequency(frequency)) {
            return std::nullopt;
        }
        AMLevelSound& level = levels[static_cast<std::size_t>(k)];
        // Only the low 16 bits count, taken as signed before the clamp: 0000FFFF is -1, not 65535.
        level.Amplitude = tonegen::LimitPercentage(
            static_cast<std::int16_t>(static_cast<std::uint16_t>(GetWord(bytes, at))));
        level.Waveform = static_cast<TTGWave>(wave);
        level.Frequency = frequency;
    }
    return levels;
}
