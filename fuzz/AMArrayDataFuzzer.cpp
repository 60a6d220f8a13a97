// Restoring the stored AM level table from any block: every word the block holds for levels 1..8
// lands in its entry, every entry the block does not reach keeps what it held, a block that ends
// early raises the stream read error and nothing else, and nothing outside the table changes.
#include "Component.h"
#include "Exceptions.h"
#include "ScratchFile.h"
#include "ToneGenProbe.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Table {
    std::array<std::int16_t, TGAMLevelCount> Amplitudes;
    std::array<TTGWave, TGAMLevelCount> Waveforms;
    std::array<std::uint32_t, TGAMLevelCount> FrequencyBits;
    std::int16_t Amplitude;
    TTGWave Waveform;
    std::uint32_t FrequencyBits0;
    TTGAMLevel Level;
    TTGBool Flags[3];
    bool operator==(const Table&) const = default;
};

Table Snapshot(const TToneGenProbe& gen) {
    Table t{};
    t.Amplitudes = gen.FAMAmplitudes;
    t.Waveforms = gen.FAMWaveforms;
    for (int k = 0; k < TGAMLevelCount; ++k) {
        std::memcpy(&t.FrequencyBits[k], &gen.FAMFrequencies[k], 4);
    }
    t.Amplitude = gen.FAMAmplitude;
    t.Waveform = gen.FAMWaveform;
    std::memcpy(&t.FrequencyBits0, &gen.FAMFrequency, 4);
    t.Level = gen.FAMLevel;
    t.Flags[0] = gen.FWaveChanged;
    t.Flags[1] = gen.FADSRWaveStale;
    t.Flags[2] = gen.FPlainWaveStale;
    return t;
}

std::uint32_t WordAt(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TToneGenProbe gen;
    // Entries that no valid block would hold, so that an untouched entry is told from a written
    // one.
    for (int k = 0; k < TGAMLevelCount; ++k) {
        gen.SetAMParameter(static_cast<TTGAMLevel>(k), -1234.5f - static_cast<float>(k),
                           static_cast<std::int16_t>(-3000 - k), static_cast<TTGWave>(200 + k));
    }
    const Table before = Snapshot(gen);

    Table expected = before;
    const std::size_t words = size / 4;
    bool endsEarly = words == 0;
    if (!endsEarly) {
        const auto last = static_cast<std::int32_t>(WordAt(data));
        const std::int64_t wanted = last < 0 ? 0 : (std::int64_t{last} + 1) * 3;
        endsEarly = static_cast<std::int64_t>(words) - 1 < wanted;
        const std::int64_t present = endsEarly ? static_cast<std::int64_t>(words) - 1 : wanted;
        for (std::int64_t w = 0; w < present && w < 3 * TGAMLevelCount; ++w) {
            const std::uint32_t word = WordAt(data + 4 + 4 * w);
            const auto k = static_cast<std::size_t>(w / 3);
            if (w % 3 == 0) {
                expected.Amplitudes[k] = static_cast<std::int16_t>(word & 0xFFFF);
            } else if (w % 3 == 1) {
                expected.Waveforms[k] = static_cast<TTGWave>(word & 0xFF);
            } else {
                expected.FrequencyBits[k] = word;
            }
        }
    }

    platform::TMemoryStream block(std::vector<std::uint8_t>(data, data + size));
    bool raised = false;
    try {
        gen.ReadBinaryProperty("AMArrayData", block);
    } catch (const platform::EReadError&) {
        raised = true;
    }
    if (raised != endsEarly) {
        InvariantBroken("the read error does not match where the block ends");
    }
    if (!(Snapshot(gen) == expected)) {
        InvariantBroken("the table differs from what the block holds");
    }
    return 0;
}
