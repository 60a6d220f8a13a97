#include <cstdint>
#include <cstring>

#include "AMArrayData.h"
#include "Component.h"
#include "Tonegen.h"

namespace {

bool IsTableLevel(TTGAMLevel Level) {
    return Level <= tgAMLevel8;
}

std::uint32_t ReadWord(platform::TStream& Stream) {
    std::uint8_t Bytes[tonegen::AMWordSize] = {};
    Stream.ReadBuffer(Bytes, sizeof Bytes);
    return tonegen::AMWordAt(Bytes);
}

float BitsFloat(std::uint32_t Bits) {
    float Value = 0.0f;
    std::memcpy(&Value, &Bits, sizeof Value);
    return Value;
}

} // namespace

// A level beyond the table has no entry to edit: such a value is ignored rather than letting it
// index past the arrays.
void TToneGen::SetAMLevel(TTGAMLevel Value) {
    if (!IsTableLevel(Value)) {
        return;
    }
    FAMLevel = Value;
    // Through the setters, so that an amplitude that reached the entry unclamped is clamped in
    // both the copy and the entry.
    SetAMAmplitude(FAMAmplitudes[FAMLevel]);
    SetAMWaveform(FAMWaveforms[FAMLevel]);
    SetAMFrequency(FAMFrequencies[FAMLevel]);
    FWaveChanged = tgTrue;
}

void TToneGen::SetAMAmplitude(std::int16_t Value) {
    const std::int16_t Amplitude = GetPercentage(Value);
    FAMAmplitude = Amplitude;
    FAMAmplitudes[FAMLevel] = Amplitude;
    FWaveChanged = tgTrue;
}

void TToneGen::SetAMWaveform(TTGWave Value) {
    FAMWaveform = Value;
    FAMWaveforms[FAMLevel] = Value;
    FWaveChanged = tgTrue;
}

void TToneGen::SetAMFrequency(float Value) {
    FAMFrequency = Value;
    FAMFrequencies[FAMLevel] = Value;
    FWaveChanged = tgTrue;
}

void TToneGen::SetAMMultiplier(TTGBool Value) {
    FAMUseMultiplier = Value;
    FWaveChanged = tgTrue;
}

void TToneGen::SetAMParameter(TTGAMLevel Level, float Frequency, std::int16_t Amplitude,
                              TTGWave Wave) {
    if (!IsTableLevel(Level)) {
        return;
    }
    FAMFrequencies[Level] = Frequency;
    FAMWaveforms[Level] = Wave;
    FAMAmplitudes[Level] = Amplitude;
    FWaveChanged = tgTrue;
}

void TToneGen::ResetAM() {
    for (int I = 0; I < TGAMLevelCount; ++I) {
        FAMAmplitudes[I] = 0;
        FAMWaveforms[I] = tgSine;
        FAMFrequencies[I] = (static_cast<float>(I) + 1.0f) / 2.0f;
    }
    FWaveChanged = tgTrue;
}

void TToneGen::DefineProperties(platform::TFiler& Filer) {
    platform::TComponent::DefineProperties(Filer);
    Filer.DefineBinaryProperty(
        "AMArrayData", [this](platform::TStream& Stream) { ReadAMArrayData(Stream); },
        [this](platform::TStream& Stream) { WriteAMArrayData(Stream); }, true);
}

void TToneGen::WriteAMArrayData(platform::TStream& Stream) {
    const auto Bytes = tonegen::AMArrayBytes(FAMAmplitudes, FAMWaveforms, FAMFrequencies);
    Stream.WriteBuffer(Bytes.data(), Bytes.size());
}

// Each value goes into the table as soon as it is read, so a block that ends early leaves what
// came before it in place. A block that claims more than eight levels is read to its end, but
// only the first eight reach the table.
void TToneGen::ReadAMArrayData(platform::TStream& Stream) {
    const auto Last = static_cast<std::int32_t>(ReadWord(Stream));
    for (std::int64_t K = 0; K <= Last; ++K) {
        const bool Kept = K < TGAMLevelCount;
        const std::uint32_t Amplitude = ReadWord(Stream);
        if (Kept) {
            FAMAmplitudes[K] = static_cast<std::int16_t>(Amplitude & 0xFFFFu);
        }
        const std::uint32_t Wave = ReadWord(Stream);
        if (Kept) {
            FAMWaveforms[K] = static_cast<TTGWave>(Wave & 0xFFu);
        }
        const std::uint32_t Frequency = ReadWord(Stream);
        if (Kept) {
            FAMFrequencies[K] = BitsFloat(Frequency);
        }
    }
}
