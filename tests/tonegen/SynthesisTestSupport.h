#pragma once
// Small helpers shared by the synthesis, envelope and image suites.

#include <cstdint>
#include <string>
#include <vector>

#include "Partials.h"
#include "PeriodRule.h"
#include "Reference.h"
#include "SampleFormat.h"
#include "Synthesis.h"
#include "ToneParameters.h"
#include "Variant.h"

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
    tonegen::SynthesizeTone(data.data(), size, format, tone, {}, tonegen::ActiveVariant());
    return data;
}

// Makes builds use a variant for a scope, and the fastest again at its end, so that suites can
// check every way of computing the same bytes.
class VariantScope {
  public:
    explicit VariantScope(tonegen::Variant variant) : FVariant(tonegen::UseVariant(variant)) {}
    ~VariantScope() { tonegen::UseVariant(tonegen::FastestVariant()); }
    VariantScope(const VariantScope&) = delete;
    VariantScope& operator=(const VariantScope&) = delete;

    // The variant in use: the one asked for, or the fastest where the CPU lacks it.
    tonegen::Variant Used() const { return FVariant; }

  private:
    tonegen::Variant FVariant;
};

// The fast variants, which the suites compare with the Reference variant.
inline constexpr tonegen::Variant FastVariants[] = {tonegen::Variant::Scalar,
                                                    tonegen::Variant::Avx2};

} // namespace synthtest
