#pragma once
// The tone generator's own image of a note, shaped through the component's public properties as
// a user of it would shape a sound, to check what the song makes of its tracks' sounds.

#include "NoteTable.h"
#include "ToneGenLayout.h"
#include "Tonegen.h"

#include "AMBlock.h"

#include <cstring>
#include <functional>
#include <vector>

using GeneratorShape = std::function<void(TToneGen&)>;

inline void SetLevels(TToneGen& gen, const std::array<AMBlockLevel, 8>& levels) {
    for (int k = 0; k < 8; ++k) {
        const AMBlockLevel& level = levels[static_cast<std::size_t>(k)];
        gen.SetAMLevel(static_cast<TTGAMLevel>(k));
        gen.SetAMAmplitude(static_cast<std::int16_t>(level.Amplitude));
        gen.SetAMWaveform(static_cast<TTGWave>(level.Wave));
        gen.SetAMFrequency(level.Frequency);
    }
}

inline void SetEnvelope(TToneGen& gen, int a, int h, int d, int s, int r) {
    gen.SetAttack(static_cast<std::int16_t>(a));
    gen.SetHold(static_cast<std::int16_t>(h));
    gen.SetDecay(static_cast<std::int16_t>(d));
    gen.SetSustain(static_cast<std::int16_t>(s));
    gen.SetRelease(static_cast<std::int16_t>(r));
}

// The samples of an image, its header and tail left out.
inline std::vector<std::int16_t> ImageSamples(const TToneGen& gen) {
    TWaveHeader header{};
    std::memcpy(&header, gen.GetDataBuffer(), sizeof header);
    std::vector<std::int16_t> samples(header.DataSize / 2);
    std::memcpy(samples.data(), gen.GetDataBuffer() + sizeof header, header.DataSize);
    return samples;
}

// The samples of the window's generator's image of note for 100 ms, shaped by shape, built with
// the envelope (as PlayADSR builds it) or without.
inline std::vector<std::int16_t> GeneratorNote(const GeneratorShape& shape, bool envelope,
                                               std::uint8_t note) {
    TToneGen gen(nullptr);
    ApplyToneGen1Layout(gen);
    if (shape) {
        shape(gen);
    }
    gen.SetFrequency(NoteFrequencies[note]);
    gen.SetDuration(100);
    if (envelope) {
        gen.PrepareADSR();
    } else {
        gen.Prepare();
    }
    return ImageSamples(gen);
}
