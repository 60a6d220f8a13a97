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

tonegen::EnvelopeParameters EnvelopeOf(std::int16_t attack, std::int16_t hold, std::int16_t decay,
                                       std::int16_t sustain, std::int16_t release) {
    return {.Attack = attack, .Hold = hold, .Decay = decay, .Sustain = sustain, .Release = release};
}

} // namespace

// Builds the whole image, shaped by the envelope when ADSR is not tgFalse. A failed allocation
// returns tgFalse and a failed synthesis throws; both leave no buffer and the change flags as they
// were, so the wave does not pass for up to date.
TTGBool TToneGen::CreateWaveform(TTGBool ADSR) {
    const tonegen::SampleFormat format = tonegen::MakeSampleFormat(FResolution, FQuality, FStereo);
    const std::int32_t n = tonegen::SampleDataSize(format, FDuration);
    TWaveHeader header{};
    MakeWaveHeader(FStereo, FResolution == tg16Bit ? tgTrue : tgFalse,
                   FQuality == tgHiQ ? tgTrue : tgFalse, header, n);

    // An asynchronous playback may still be reading the old image.
    platform::PlaySound(nullptr, 0, 0);
    // For 1000 ms of 16-bit stereo at 96000 Hz, n is 384000 and total is 44 + 384000 + 32 =
    // 384076.
    const std::int32_t total = static_cast<std::int32_t>(sizeof(TWaveHeader)) + n + TGTailSize;
    // A block of the same size is written over: every byte of it is written below.
    if (FDataBuffer == nullptr || FDataSize != total) {
        // Releasing the old block first avoids holding two images at once, and the zero size stays
        // true if the allocation below fails.
        FDataBuffer.reset();
        FDataSize = 0;
        FDataBuffer = tonegen::AllocateImageBlock(static_cast<std::size_t>(total));
        if (FDataBuffer == nullptr) {
            return tgFalse;
        }
        FDataSize = total;
    }
    tonegen::ToneParameters tone;
    tone.Frequency = FFrequency;
    tone.Waveform = FWaveform;
    tone.AMAmplitudes = FAMAmplitudes;
    tone.AMWaveforms = FAMWaveforms;
    tone.AMFrequencies = FAMFrequencies;
    tone.AMUseMultiplier = FAMUseMultiplier;
    const bool envelope = ADSR != tgFalse;
    const tonegen::EnvelopeParameters shape =
        EnvelopeOf(FAttack, FHold, FDecay, FSustain, FRelease);
    const tonegen::Variant variant = tonegen::ActiveVariant();
    // A hit skips the header, tail and synthesis below, so the key has to hold everything that
    // decides the image's bytes.
    const tonegen::ImageKey key{format, total, tone, envelope, shape, variant};

    std::uint8_t* image = FDataBuffer.get();
    if (!tonegen::FindCachedImage(key, image)) {
        std::memcpy(image, &header, sizeof header);
        // The tail is filled before synthesis because a last frame that straddles the end of the
        // data spills into it; filling it afterwards would wipe that spill.
        std::memset(image + sizeof header + n, format.FillByte(), TGTailSize);
        try {
            tonegen::WriteToneSamples(image + sizeof header, n, format, tone,
                                      envelope ? &shape : nullptr, variant);
        } catch (...) {
            // Half an image under a header that claims a whole data chunk is no image: nothing
            // may play or export it.
            FDataBuffer.reset();
            FDataSize = 0;
            throw;
        }
        // Reached only once synthesis has finished, so a partly written image never enters the
        // cache.
        tonegen::KeepCachedImage(key, image);
    }

    FWaveChanged = tgFalse;
    // These values describe a plain tone; for a shaped one EnvelopeApplied then reverses both
    // stale flags, so it has to run after them.
    FADSRWaveStale = tgTrue;
    FPlainWaveStale = tgFalse;
    if (envelope) {
        EnvelopeApplied();
    }
    return tgTrue;
}

void TToneGen::MakeWaveHeader(TTGBool Stereo, TTGBool Bits16, TTGBool HiQ, TWaveHeader& Header,
                              std::int32_t N) {
    const platform::WaveFormat format{
        .Channels = static_cast<std::uint16_t>(Stereo != tgFalse ? 2 : 1),
        .SampleRate = HiQ != tgFalse ? 96000u : 44100u,
        .BitsPerSample = static_cast<std::uint16_t>(Bits16 != tgFalse ? 16 : 8)};
    const std::vector<std::uint8_t> bytes =
        platform::WaveHeader(format, static_cast<std::uint32_t>(N));
    // The header is copied in as raw bytes, so padding in the struct would shift its fields and
    // the start of the samples.
    static_assert(sizeof(TWaveHeader) == 44, "the plain PCM header");
    std::memcpy(&Header, bytes.data(), sizeof Header);
}

// Shapes Size bytes of finished samples in place, with the sample width taken from FResolution but
// the channel count from the argument.
void TToneGen::ADSRWaveform(std::uint8_t* Buffer, std::int32_t Size, TTGBool Stereo) {
    tonegen::SampleFormat format;
    format.Bits16 = FResolution == tg16Bit;
    format.Stereo = Stereo != tgFalse;
    const tonegen::EnvelopeParameters shape =
        EnvelopeOf(FAttack, FHold, FDecay, FSustain, FRelease);
    tonegen::ApplyToneEnvelope(Buffer, Size, format, shape, tonegen::ActiveVariant());
    EnvelopeApplied();
}

// Shaping overwrites the plain samples, so the plain wave becomes stale just as the shaped one
// becomes current.
void TToneGen::EnvelopeApplied() {
    FADSRWaveStale = tgFalse;
    FWaveChanged = tgFalse;
    FPlainWaveStale = tgTrue;
}
