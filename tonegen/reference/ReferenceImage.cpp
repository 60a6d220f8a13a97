// The whole image of a build by the literal rules: the header's fields written one by one, the
// data and the tail as silence, then synthesis and the envelope.

#include <cstring>

#include "Reference.h"

namespace tonegen::reference {

void Image(const Build& build, std::vector<std::uint8_t>& image) {
    const bool bits16 = build.Resolution == tg16Bit;
    const bool stereo = build.Stereo != tgFalse;
    const std::int64_t rate = build.Quality == tgHiQ ? 96000 : 44100;
    const std::int64_t bytes = bits16 ? 2 : 1;
    const std::int64_t channels = stereo ? 2 : 1;
    // The division by 10 comes before the channel factor and truncates, so n need not be a whole
    // number of frames: 16-bit mono at 44100 for 15 ms gives 2 * 15 * 441 / 10 = 1323 bytes, and
    // the last sample's second byte falls in the tail.
    const auto n = static_cast<std::int32_t>(bytes * build.Duration * (rate / 100) / 10 * channels);
    // Synthesis adds to what is already there, so the data must start as silence: 0 for signed
    // 16-bit samples, 0x80 for unsigned 8-bit ones.
    image.assign(static_cast<std::size_t>(44 + n + 32), bits16 ? 0x00 : 0x80);
    const auto put = [&](std::size_t at, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    std::memcpy(image.data(), "RIFF", 4);
    // Counts the 36 header bytes after this field plus the data; the 32 tail bytes stay outside
    // the declared size.
    put(4, static_cast<std::uint64_t>(n) + 36, 4);
    std::memcpy(image.data() + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, static_cast<std::uint64_t>(channels), 2);
    put(24, static_cast<std::uint64_t>(rate), 4);
    put(28, static_cast<std::uint64_t>(channels * rate * bytes), 4);
    put(32, static_cast<std::uint64_t>(channels * bytes), 2);
    put(34, static_cast<std::uint64_t>(8 * bytes), 2);
    std::memcpy(image.data() + 36, "data", 4);
    put(40, static_cast<std::uint64_t>(n), 4);

    SampleFormat format;
    format.Bits16 = bits16;
    format.Stereo = stereo;
    format.Rate = static_cast<std::int32_t>(rate);
    SynthesizeTone(image.data() + 44, n, format, build.Tone);
    if (build.Envelope) {
        ApplyEnvelope(image.data() + 44, n, format, build.Shape);
    }
}

} // namespace tonegen::reference
