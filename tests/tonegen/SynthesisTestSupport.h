#pragma once
// Small helpers shared by the synthesis, envelope and image suites.

#include <cstdint>
#include <string>
#include <vector>

#include "Synthesis.h"

namespace synthtest {

inline constexpr int Tail = TGTailSize;

// Sample data of size bytes plus the image's tail, all silence.
inline std::vector<std::uint8_t> SilentData(const tonegen::SampleFormat& format,
                                            std::int32_t size) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(size + Tail), format.FillByte());
}

inline std::int16_t Sample16(const std::vector<std::uint8_t>& data, std::size_t index) {
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(data[2 * index] | (data[2 * index + 1] << 8)));
}

inline void SetSample16(std::vector<std::uint8_t>& data, std::size_t index, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    data[2 * index] = static_cast<std::uint8_t>(bits);
    data[2 * index + 1] = static_cast<std::uint8_t>(bits >> 8);
}

inline tonegen::SampleFormat Format(bool bits16, bool hiQ, bool stereo) {
    tonegen::SampleFormat format;
    format.Bits16 = bits16;
    format.Rate = hiQ ? 96000 : 44100;
    format.Stereo = stereo;
    return format;
}

// A tone of one partial: the main tone with every AM level silent.
inline tonegen::ToneParameters MainTone(std::int16_t frequency, TTGWave wave) {
    tonegen::ToneParameters tone;
    tone.Frequency = frequency;
    tone.Waveform = wave;
    return tone;
}

// Synthesises tone into fresh silent data.
inline std::vector<std::uint8_t> Synthesize(const tonegen::SampleFormat& format, std::int32_t size,
                                            const tonegen::ToneParameters& tone) {
    std::vector<std::uint8_t> data = SilentData(format, size);
    tonegen::SynthesizeTone(data.data(), size, format, tone);
    return data;
}

// Turns the CPU's instruction extensions on or off for a scope, and on again at its end (where
// the CPU has them), so suites can check both ways of computing the same bytes.
class CpuExtensionsScope {
  public:
    explicit CpuExtensionsScope(bool enabled) { tonegen::SetCpuExtensions(enabled); }
    ~CpuExtensionsScope() { tonegen::SetCpuExtensions(true); }
    CpuExtensionsScope(const CpuExtensionsScope&) = delete;
    CpuExtensionsScope& operator=(const CpuExtensionsScope&) = delete;
};

inline const char* ExtensionsName(bool enabled) {
    return enabled ? "Extensions" : "Baseline";
}

} // namespace synthtest
