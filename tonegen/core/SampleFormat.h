#pragma once
// The layout of a tone's sample data and its size. Shared by every variant of synthesis and of
// the envelope.

#include <cstdint>

#include "ToneTypes.h"

namespace tonegen {

// 16-bit signed little-endian or 8-bit unsigned samples, one or two channels per frame, 96000 or
// 44100 frames per second.
struct SampleFormat {
    bool Bits16 = true;
    bool Stereo = false;
    std::int32_t Rate = 96000;

    int BytesPerSample() const { return Bits16 ? 2 : 1; }
    int Channels() const { return Stereo ? 2 : 1; }
    int FrameSize() const { return BytesPerSample() * Channels(); }
    // The value of silence, which every byte of a new image starts with.
    std::uint8_t FillByte() const { return Bits16 ? 0x00 : 0x80; }
};

// Any resolution other than tg16Bit is 8-bit, any quality other than tgHiQ is 44100 Hz, any
// non-zero Stereo is two channels.
SampleFormat MakeSampleFormat(TTGResolution resolution, TTGQuality quality, TTGBool stereo);

// Bytes of sample data for a tone of duration ms: B * duration * (rate / 100) / 10 per channel,
// doubled for stereo. At 44100 Hz in 16-bit this can be odd, so the data need not end on a frame
// boundary; the last frame is then written whole, partly into the image's tail.
std::int32_t SampleDataSize(const SampleFormat& format, std::int16_t duration);

// The frames that synthesis writes into size bytes: the last one may straddle the end.
inline std::int64_t FramesWritten(std::int32_t size, const SampleFormat& format) {
    return size <= 0 ? 0 : (size + format.FrameSize() - 1) / format.FrameSize();
}

} // namespace tonegen
