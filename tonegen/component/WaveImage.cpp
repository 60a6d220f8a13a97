// The WAV image of a TToneGen: header, sample data and tail in one block.

#include <cstring>
#include <vector>

#include "ImageBlock.h"
#include "ImageCache.h"
#include "SampleFormat.h"
#include "SoundOutput.h"
#include "ToneSamples.h"
#include "Tonegen.h"
#include "WaveHeader.h"

namespace {

tonegen::EnvelopeParameters EnvelopeOf(std::int16_t Attack, std::int16_t Hold, std::int16_t Decay,
                                       std::int16_t Sustain, std::int16_t Release) {
    return {.Attack = Attack, .Hold = Hold, .Decay = Decay, .Sustain = Sustain, .Release = Release};
}

} // namespace

// Returns tgFalse only when the block cannot be allocated. There is then no image, and the stale
// flags stay as they were, so a play that found the image out of date tries again next time.
TTGBool TToneGen::CreateWaveform(TTGBool ADSR) {
    const tonegen::SampleFormat Format = tonegen::MakeSampleFormat(FResolution, FQuality, FStereo);
    const std::int32_t N = tonegen::SampleDataSize(Format, FDuration);
    TWaveHeader Header{};
    MakeWaveHeader(FStereo, FResolution == tg16Bit ? tgTrue : tgFalse,
                   FQuality == tgHiQ ? tgTrue : tgFalse, Header, N);

    // An asynchronous playback may still be reading the old image.
    platform::PlaySound(nullptr, 0, 0);
    const std::int32_t Total = static_cast<std::int32_t>(sizeof(TWaveHeader)) + N + TGTailSize;
    // A block of the same size is written over: every byte of it is written below.
    if (FDataBuffer == nullptr || FDataSize != Total) {
        // The old block is freed before the new one is requested, so both never take up memory
        // together. The size goes to 0 with it, so that a failed allocation leaves a null buffer
        // and a matching size.
        FDataBuffer.reset();
        FDataSize = 0;
        FDataBuffer = tonegen::AllocateImageBlock(static_cast<std::size_t>(Total));
        if (FDataBuffer == nullptr) {
            return tgFalse;
        }
        FDataSize = Total;
    }
    tonegen::ToneParameters Tone;
    Tone.Frequency = FFrequency;
    Tone.Waveform = FWaveform;
    Tone.AMAmplitudes = FAMAmplitudes;
    Tone.AMWaveforms = FAMWaveforms;
    Tone.AMFrequencies = FAMFrequencies;
    Tone.AMUseMultiplier = FAMUseMultiplier;
    const bool Envelope = ADSR != tgFalse;
    const tonegen::EnvelopeParameters Shape =
        EnvelopeOf(FAttack, FHold, FDecay, FSustain, FRelease);
    // Read once for both the key and the synthesis, so an image is filed under the variant that
    // built it.
    const tonegen::Variant BuiltBy = tonegen::ActiveVariant();
    const tonegen::ImageKey Key{Format, Total, Tone, Envelope, Shape, BuiltBy};

    std::uint8_t* Image = FDataBuffer.get();
    // A hit skips the header, tail and sample writes below, so the cached image has to supply all
    // three.
    if (!tonegen::FindCachedImage(Key, Image)) {
        std::memcpy(Image, &Header, sizeof Header);
        // The tail must be silent before WriteToneSamples runs.
        std::memset(Image + sizeof Header + N, Format.FillByte(), TGTailSize);
        try {
            tonegen::WriteToneSamples(Image + sizeof Header, N, Format, Tone,
                                      Envelope ? &Shape : nullptr, BuiltBy);
        } catch (...) {
            // Half an image under a header that claims a whole data chunk is no image: nothing
            // may play or export it.
            FDataBuffer.reset();
            FDataSize = 0;
            throw;
        }
        // Reached only when synthesis did not throw, so the cache never receives a partly written
        // image.
        tonegen::KeepCachedImage(Key, Image);
    }

    FWaveChanged = tgFalse;
    // These flags describe a plain build: Play may reuse the image, PlayADSR has to rebuild it.
    // EnvelopeApplied swaps the two if an envelope went in.
    FADSRWaveStale = tgTrue;
    FPlainWaveStale = tgFalse;
    if (Envelope) {
        EnvelopeApplied();
    }
    return tgTrue;
}

void TToneGen::MakeWaveHeader(TTGBool Stereo, TTGBool Bits16, TTGBool HiQ, TWaveHeader& Header,
                              std::int32_t N) {
    const platform::WaveFormat Format{
        .Channels = static_cast<std::uint16_t>(Stereo != tgFalse ? 2 : 1),
        .SampleRate = HiQ != tgFalse ? 96000u : 44100u,
        .BitsPerSample = static_cast<std::uint16_t>(Bits16 != tgFalse ? 16 : 8)};
    const std::vector<std::uint8_t> Bytes =
        platform::WaveHeader(Format, static_cast<std::uint32_t>(N));
    static_assert(sizeof(TWaveHeader) == 44, "the plain PCM header");
    // Copies exactly 44 bytes, so Bytes must hold at least that many.
    std::memcpy(&Header, Bytes.data(), sizeof Header);
}

// Shapes samples already in Buffer. The channel count comes from the argument but the sample width
// from FResolution, so the data must match the current resolution.
void TToneGen::ADSRWaveform(std::uint8_t* Buffer, std::int32_t Size, TTGBool Stereo) {
    tonegen::SampleFormat Format;
    Format.Bits16 = FResolution == tg16Bit;
    Format.Stereo = Stereo != tgFalse;
    const tonegen::EnvelopeParameters Shape =
        EnvelopeOf(FAttack, FHold, FDecay, FSustain, FRelease);
    tonegen::ApplyToneEnvelope(Buffer, Size, Format, Shape, tonegen::ActiveVariant());
    EnvelopeApplied();
}

// The envelope overwrites the plain samples, so a later Play must synthesise again, while a
// repeated PlayADSR can reuse the image.
void TToneGen::EnvelopeApplied() {
    FADSRWaveStale = tgFalse;
    FWaveChanged = tgFalse;
    FPlainWaveStale = tgTrue;
}
