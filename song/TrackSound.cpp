/*
 * Turns a track's sound settings into their stored forms and back: waveforms to names, and the AM
 * level table to a block of little-endian words. Reading is stricter than writing: ReadAMArrayData
 * checks size, last index, waveforms and frequencies, and returns a table only when all of them
 * pass.
 */
#include "TrackSound.h"

#include "AsciiCase.h"

#include <bit>
#include <cmath>

namespace {

constexpr std::array<std::string_view, 5> WaveformNames = {"sine", "square", "triangle", "sawtooth",
                                                           "noise"};

void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

std::uint32_t GetWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i)
        word |= std::uint32_t{bytes[offset + i]} << (8 * i);
    return word;
}

} // namespace

std::int16_t ClampPercentage(std::int32_t value) {
    return static_cast<std::int16_t>(value < 0 ? 0 : (value > 100 ? 100 : value));
}

bool IsUsableAMFrequency(float frequency) {
    // A NaN or an infinity fails the first test.
    return std::isfinite(frequency) && std::fabs(frequency) < 2147483648.0f;
}

std::string_view WaveformName(TTGWave wave) {
    // A value past the last name is called noise, so the index never leaves the array.
    return wave < WaveformNames.size() ? WaveformNames[wave] : WaveformNames[tgNoise];
}

std::optional<TTGWave> WaveformOfName(std::string_view name) {
    for (std::size_t w = 0; w < WaveformNames.size(); ++w)
        if (platform::SameAsciiName(name, WaveformNames[w]))
            return static_cast<TTGWave>(w);
    return std::nullopt;
}

std::vector<std::uint8_t> AMArrayData(const AMLevelTable& levels) {
    std::vector<std::uint8_t> bytes;
    PutWord(bytes, TGAMLevelCount - 1);
    for (const AMLevelSound& level : levels) {
        // Widened through a signed type, so a negative amplitude keeps its sign in the 32-bit
        // word.
        PutWord(bytes, static_cast<std::uint32_t>(std::int32_t{level.Amplitude}));
        PutWord(bytes, level.Waveform);
        PutWord(bytes, std::bit_cast<std::uint32_t>(level.Frequency));
    }
    return bytes;
}

std::optional<AMLevelTable> ReadAMArrayData(std::span<const std::uint8_t> bytes) {
    // Starts from the defaults, so levels the block does not cover keep theirs.
    AMLevelTable levels = ToneGen1AMLevels();
    if (bytes.size() != 4 + 12 * TGAMLevelCount)
        return std::nullopt;
    // Read as signed: FFFFFFFF is -1, which passes the next test and makes the loop below run zero
    // times.
    const auto last = static_cast<std::int32_t>(GetWord(bytes, 0));
    if (last >= TGAMLevelCount)
        return std::nullopt;
    for (std::int32_t k = 0; k <= last; ++k) {
        const std::size_t at = 4 + 12 * static_cast<std::size_t>(k);
        const std::uint32_t wave = GetWord(bytes, at + 4);
        const auto frequency = std::bit_cast<float>(GetWord(bytes, at + 8));
        // wave is unsigned, so a negative stored word is refused here too, before the cast to the
        // enumeration.
        if (wave > tgNoise || !IsUsableAMFrequency(frequency))
            return std::nullopt;
        AMLevelSound& level = levels[static_cast<std::size_t>(k)];
        // Only the low 16 bits count, taken as signed before clamping: 65636 becomes 100, while
        // 65535 becomes -1 and then 0.
        level.Amplitude = ClampPercentage(
            static_cast<std::int16_t>(static_cast<std::uint16_t>(GetWord(bytes, at))));
        level.Waveform = static_cast<TTGWave>(wave);
        level.Frequency = frequency;
    }
    return levels;
}
