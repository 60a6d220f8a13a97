// The WAV image of a TToneGen: header, synthesis and envelope in one block.

#include <cstring>
#include <new>

#include "Envelope.h"
#include "SoundOutput.h"
#include "Synthesis.h"
#include "Tonegen.h"

namespace {

tonegen::EnvelopeParameters EnvelopeOf(std::int16_t attack, std::int16_t hold, std::int16_t decay,
                                       std::int16_t sustain, std::int16_t release) {
    return {.Attack = attack, .Hold = hold, .Decay = decay, .Sustain = sustain, .Release = release};
}

} // namespace

TTGBool TToneGen::CreateWaveform(TTGBool ADSR) {
    const tonegen::SampleFormat format = tonegen::MakeSampleFormat(FResolution, FQuality, FStereo);
    const std::int32_t n = tonegen::SampleDataSize(format, FDuration);
    TWaveHeader header{};
    MakeWaveHeader(FStereo, FResolution == tg16Bit ? tgTrue : tgFalse,
                   FQuality == tgHiQ ? tgTrue : tgFalse, header, n);

    // An asynchronous playback may still be reading the old image.
    platform::PlaySound(nullptr, 0, 0);
    if (FDataBuffer != nullptr) {
        delete[] FDataBuffer;
        FDataBuffer = nullptr;
        FDataSize = 0;
    }
    const std::int32_t total = static_cast<std::int32_t>(sizeof(TWaveHeader)) + n + TGTailSize;
    FDataBuffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(total)];
    if (FDataBuffer == nullptr) {
        return tgFalse;
    }
    FDataSize = total;
    // The whole block starts as silence: the header is copied over its start, and synthesis
    // writes the data, silence first.
    std::memcpy(FDataBuffer, &header, sizeof header);
    std::memset(FDataBuffer + sizeof header + n, format.FillByte(), TGTailSize);

    tonegen::ToneParameters tone;
    tone.Frequency = FFrequency;
    tone.Waveform = FWaveform;
    tone.AMAmplitudes = FAMAmplitudes;
    tone.AMWaveforms = FAMWaveforms;
    tone.AMFrequencies = FAMFrequencies;
    tone.AMUseMultiplier = FAMUseMultiplier;
    // The envelope is applied block by block as synthesis finishes them, which gives the bytes
    // ADSRWaveform would give the finished data without a second pass over all of it.
    const bool envelope = ADSR != tgFalse;
    tonegen::SynthesizeTone(
        FDataBuffer + sizeof(TWaveHeader), n, format, tone,
        envelope ? tonegen::EnvelopeShaper(EnvelopeOf(FAttack, FHold, FDecay, FSustain, FRelease),
                                           n, format)
                 : tonegen::BlockShaper{});

    FWaveChanged = tgFalse;
    FADSRWaveStale = tgTrue;
    FPlainWaveStale = tgFalse;
    if (envelope) {
        EnvelopeApplied();
    }
    return tgTrue;
}

void TToneGen::MakeWaveHeader(TTGBool Stereo, TTGBool Bits16, TTGBool HiQ, TWaveHeader& Header,
                              std::int32_t N) {
    const std::uint16_t channels = Stereo != tgFalse ? 2 : 1;
    const std::uint16_t bits = Bits16 != tgFalse ? 16 : 8;
    const std::uint32_t rate = HiQ != tgFalse ? 96000 : 44100;
    std::memcpy(Header.RiffId, "RIFF", 4);
    Header.RiffSize = static_cast<std::uint32_t>(N) + 36;
    std::memcpy(Header.WaveId, "WAVE", 4);
    std::memcpy(Header.FmtId, "fmt ", 4);
    Header.FmtSize = 16;
    Header.FormatTag = 1;
    Header.Channels = channels;
    Header.SampleRate = rate;
    Header.ByteRate = channels * rate * (bits / 8u);
    Header.BlockAlign = static_cast<std::uint16_t>(channels * (bits / 8));
    Header.BitsPerSample = bits;
    std::memcpy(Header.DataId, "data", 4);
    Header.DataSize = static_cast<std::uint32_t>(N);
}

void TToneGen::ADSRWaveform(std::uint8_t* Buffer, std::int32_t Size, TTGBool Stereo) {
    tonegen::SampleFormat format;
    format.Bits16 = FResolution == tg16Bit;
    format.Stereo = Stereo != tgFalse;
    tonegen::ApplyEnvelope(Buffer, Size, format,
                           EnvelopeOf(FAttack, FHold, FDecay, FSustain, FRelease));
    EnvelopeApplied();
}

void TToneGen::EnvelopeApplied() {
    FADSRWaveStale = tgFalse;
    FWaveChanged = tgFalse;
    FPlainWaveStale = tgTrue;
}
