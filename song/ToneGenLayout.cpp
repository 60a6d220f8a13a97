/*
 * Gives the window's generator's fixed settings in two forms, as stored bytes and as a tone
 * specification for the synthesis. Both take each level's waveform and frequency from the same two
 * helpers, so they cannot drift apart.
 */
#include "ToneGenLayout.h"

#include <bit>

namespace {

void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    // Low byte first, whatever the machine's byte order: 7 becomes 07 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

// The stored table's AM level k (0..7); every amplitude is 0.
TTGWave LevelWave(int k) {
    return k < 4 ? tgSquare : tgSine;
}
// Level 0 gives 0.5 and level 7 gives 4.0.
float LevelFrequency(int k) {
    return static_cast<float>(k + 1) / 2.0f;
}

} // namespace

std::vector<std::uint8_t> ToneGen1AMArrayData() {
    std::vector<std::uint8_t> bytes;
    // The first word is the last index, 7, not the count; with eight levels of three words that
    // makes 4 + 8 * 12 = 100 bytes.
    PutWord(bytes, TGAMLevelCount - 1);
    for (int k = 0; k < TGAMLevelCount; ++k) {
        PutWord(bytes, 0);
        PutWord(bytes, LevelWave(k));
        PutWord(bytes, std::bit_cast<std::uint32_t>(LevelFrequency(k)));
    }
    return bytes;
}

tonegen::ToneSpec ToneGen1Tone(std::int16_t frequency, std::int16_t duration) {
    tonegen::ToneSpec spec;
    spec.Tone.Frequency = frequency;
    spec.Tone.Waveform = tgSquare;
    for (int k = 0; k < TGAMLevelCount; ++k) {
        const auto level = static_cast<std::size_t>(k);
        spec.Tone.AMAmplitudes[level] = 0;
        spec.Tone.AMWaveforms[level] = LevelWave(k);
        spec.Tone.AMFrequencies[level] = LevelFrequency(k);
    }
    spec.Tone.AMUseMultiplier = tgFalse;
    spec.Duration = duration;
    spec.Resolution = tg16Bit;
    spec.Quality = tgHiQ;
    spec.Stereo = tgFalse;
    return spec;
}
