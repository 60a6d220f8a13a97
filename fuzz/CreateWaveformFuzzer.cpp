// Builds images from arbitrary parameters (tones kept at 10..50 ms): a build either raises one of
// the two floating-point errors it may raise or gives an image of 44 + N + 32 bytes whose header
// describes the parameters, whose tail past the last frame is silence, and which a second build
// reproduces byte for byte.
#include "Exceptions.h"
#include "ScratchFile.h"
#include "Tonegen.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class ProbedToneGen : public TToneGen {
  public:
    using TToneGen::CreateWaveform;
    using TToneGen::TToneGen;
};

template <class T> T Field(const std::uint8_t* image, std::size_t offset) {
    T value{};
    std::memcpy(&value, image + offset, sizeof value);
    return value;
}

void CheckImage(const ProbedToneGen& gen, int durationMs) {
    const bool bits16 = gen.Resolution() == tg16Bit;
    const bool stereo = gen.Stereo() != tgFalse;
    const std::uint32_t rate = gen.Quality() == tgHiQ ? 96000 : 44100;
    const std::uint32_t channels = stereo ? 2 : 1;
    const std::uint32_t bytes = bits16 ? 2 : 1;
    const std::int64_t n =
        std::int64_t{bytes} * durationMs * rate / 1000 * static_cast<std::int64_t>(channels);
    const std::uint8_t* image = gen.GetDataBuffer();
    if (image == nullptr || gen.GetDataSize() != 44 + n + 32) {
        InvariantBroken("the image is not 44 + N + 32 bytes");
    }
    if (std::memcmp(image, "RIFF", 4) != 0 || Field<std::uint32_t>(image, 4) != n + 36 ||
        std::memcmp(image + 8, "WAVEfmt ", 8) != 0 || Field<std::uint32_t>(image, 16) != 16 ||
        Field<std::uint16_t>(image, 20) != 1 || Field<std::uint16_t>(image, 22) != channels ||
        Field<std::uint32_t>(image, 24) != rate ||
        Field<std::uint32_t>(image, 28) != channels * rate * bytes ||
        Field<std::uint16_t>(image, 32) != channels * bytes ||
        Field<std::uint16_t>(image, 34) != 8 * bytes || std::memcmp(image + 36, "data", 4) != 0 ||
        Field<std::uint32_t>(image, 40) != n) {
        InvariantBroken("the header does not describe the parameters");
    }
    const std::int64_t frame = channels * bytes;
    const std::int64_t straddle = n % frame == 0 ? 0 : frame - n % frame;
    const std::uint8_t fill = bits16 ? 0x00 : 0x80;
    for (std::int64_t i = 44 + n + straddle; i < gen.GetDataSize(); ++i) {
        if (image[i] != fill) {
            InvariantBroken("the tail past the last frame is not silence");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    ProbedToneGen gen(nullptr);
    const int durationMs = in.ConsumeIntegralInRange<int>(10, 50);
    gen.SetDuration(static_cast<std::int16_t>(durationMs));
    gen.SetFrequency(in.ConsumeIntegral<std::int16_t>());
    gen.SetWaveform(static_cast<TTGWave>(in.ConsumeIntegral<std::uint8_t>()));
    gen.SetResolution(static_cast<TTGResolution>(in.ConsumeIntegral<std::uint8_t>()));
    gen.SetQuality(static_cast<TTGQuality>(in.ConsumeIntegral<std::uint8_t>()));
    gen.SetStereo(in.ConsumeIntegral<std::int32_t>());
    gen.SetAMMultiplier(in.ConsumeIntegral<std::int32_t>());
    gen.SetAttack(in.ConsumeIntegral<std::int16_t>());
    gen.SetHold(in.ConsumeIntegral<std::int16_t>());
    gen.SetDecay(in.ConsumeIntegral<std::int16_t>());
    gen.SetSustain(in.ConsumeIntegral<std::int16_t>());
    gen.SetRelease(in.ConsumeIntegral<std::int16_t>());
    const TTGBool adsr = in.ConsumeBool() ? tgTrue : tgFalse;
    for (int k = 0; k < TGAMLevelCount && in.remaining_bytes() > 0; ++k) {
        const float frequency = in.ConsumeFloatingPoint<float>();
        const auto amplitude = in.ConsumeIntegral<std::int16_t>();
        const auto wave = static_cast<TTGWave>(in.ConsumeIntegral<std::uint8_t>());
        gen.SetAMParameter(static_cast<TTGAMLevel>(k), frequency, amplitude, wave);
    }

    try {
        if (gen.CreateWaveform(adsr) == tgFalse) {
            return 0;
        }
    } catch (const platform::EZeroDivide&) {
        return 0;
    } catch (const platform::EInvalidOp&) {
        return 0;
    }
    CheckImage(gen, durationMs);
    const std::vector<std::uint8_t> first(gen.GetDataBuffer(),
                                          gen.GetDataBuffer() + gen.GetDataSize());
    if (gen.CreateWaveform(adsr) == tgFalse ||
        static_cast<std::size_t>(gen.GetDataSize()) != first.size() ||
        std::memcmp(first.data(), gen.GetDataBuffer(), first.size()) != 0) {
        InvariantBroken("a second build with the same parameters differs");
    }
    return 0;
}
