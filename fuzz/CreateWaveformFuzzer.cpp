// Builds images from arbitrary parameters (tones kept at 10..50 ms): a build either raises one of
// the two floating-point errors it may raise and leaves no image, or gives an image of
// 44 + N + 32 bytes whose header describes the parameters and whose tail past the last frame is
// silence. Either way the build agrees byte for byte, and in what it raises, with the Reference
// variant, which defines the image.
#include "Exceptions.h"
#include "ReferenceBuildOf.h"
#include "ScratchFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Copies the bytes out rather than casting the pointer, since a field need not be aligned for T.
// The value comes in the machine's byte order, so the comparisons with the little-endian header
// expect a little-endian machine.
template <class T> T Field(const std::uint8_t* image, std::size_t offset) {
    T value{};
    std::memcpy(&value, image + offset, sizeof value);
    return value;
}

// Works out the header and size from the parameters alone, without the Reference variant, so a
// mistake that both builds share can still show here.
void CheckImage(const TToneGenProbe& gen, int durationMs) {
    const bool bits16 = gen.Resolution() == tg16Bit;
    const bool stereo = gen.Stereo() != tgFalse;
    // Quality comes from an arbitrary byte, and every value other than tgHiQ counts as 44100.
    const std::uint32_t rate = gen.Quality() == tgHiQ ? 96000 : 44100;
    const std::uint32_t channels = stereo ? 2 : 1;
    const std::uint32_t bytes = bits16 ? 2 : 1;
    // The division by 1000 truncates before the channels are multiplied in, and that order
    // matters: 15 ms of 16-bit stereo at 44100 gives 1323, then 2646 bytes.
    const std::int64_t n =
        std::int64_t{bytes} * durationMs * rate / 1000 * static_cast<std::int64_t>(channels);
    const std::uint8_t* image = gen.GetDataBuffer();
    if (image == nullptr || gen.GetDataSize() != 44 + n + 32) {
        InvariantBroken("the image is not 44 + N + 32 bytes");
    }
    // The RIFF size is the 44 header bytes less the first 8, plus N; the 32 bytes after the data
    // are counted in neither size field.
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
    // N can end inside a frame, and the rest of that frame may hold sound. With N = 2646 and
    // 4-byte frames, 2 bytes are left over, so the silence check skips 2 more and covers the last
    // 30.
    const std::int64_t straddle = n % frame == 0 ? 0 : frame - n % frame;
    // 8-bit samples are unsigned with silence at the midpoint; 16-bit samples are signed with
    // silence at zero.
    const std::uint8_t fill = bits16 ? 0x00 : 0x80;
    for (std::int64_t i = 44 + n + straddle; i < gen.GetDataSize(); ++i) {
        if (image[i] != fill) {
            InvariantBroken("the tail past the last frame is not silence");
        }
    }
}

// 0 when build returns, 1 for a division by zero, 2 for an invalid operation.
template <typename Build> int Outcome(Build&& build) {
    // Any other exception passes through and ends the run as a failure.
    try {
        build();
        return 0;
    } catch (const platform::EZeroDivide&) {
        return 1;
    } catch (const platform::EInvalidOp&) {
        return 2;
    }
}

} // namespace

// The order of the Consume calls decides which input bytes reach which setter, so reordering them
// changes what saved inputs stand for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    TToneGenProbe gen(nullptr);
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
    // Once the input runs out, the remaining levels keep the values the new generator gave them.
    for (int k = 0; k < TGAMLevelCount && in.remaining_bytes() > 0; ++k) {
        const float frequency = in.ConsumeFloatingPoint<float>();
        const auto amplitude = in.ConsumeIntegral<std::int16_t>();
        const auto wave = static_cast<TTGWave>(in.ConsumeIntegral<std::uint8_t>());
        gen.SetAMParameter(static_cast<TTGAMLevel>(k), frequency, amplitude, wave);
    }

    // Taken after the last setter, so that both builds start from the same parameters. The
    // envelope choice is passed separately because CreateWaveform takes it as an argument.
    const tonegen::reference::Build build = ReferenceBuildOf(gen, adsr != tgFalse);
    std::vector<std::uint8_t> expected;
    const int wanted = Outcome([&] { tonegen::reference::Image(build, expected); });

    const int outcome = Outcome([&] {
        if (gen.CreateWaveform(adsr) == tgFalse) {
            InvariantBroken("no memory for a tone of at most 50 ms");
        }
    });
    // The kind of error must agree too: a division by zero on one side and an invalid operation on
    // the other is a mismatch.
    if (outcome != wanted) {
        InvariantBroken("the build raises otherwise than the Reference variant");
    }
    // Both builds raised the same error here, so there is no image to compare, only the empty
    // state to check.
    if (outcome != 0) {
        if (gen.GetDataBuffer() != nullptr || gen.GetDataSize() != 0) {
            InvariantBroken("a build that raised left an image behind");
        }
        return 0;
    }
    CheckImage(gen, durationMs);
    // The sizes are compared first, so memcmp reads expected.size() bytes only when both images
    // have that length.
    if (static_cast<std::size_t>(gen.GetDataSize()) != expected.size() ||
        std::memcmp(expected.data(), gen.GetDataBuffer(), expected.size()) != 0) {
        InvariantBroken("the image differs from the Reference variant's");
    }
    return 0;
}
