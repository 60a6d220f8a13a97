/*
 * Turns the component's settings into a sample layout and a byte count.
 */
#include "SampleFormat.h"

namespace tonegen {

SampleFormat MakeSampleFormat(TTGResolution resolution, TTGQuality quality, TTGBool stereo) {
    SampleFormat format;
    format.Bits16 = resolution == tg16Bit;
    format.Stereo = stereo != tgFalse;
    format.Rate = quality == tgHiQ ? 96000 : 44100;
    return format;
}

std::int32_t SampleDataSize(const SampleFormat& format, std::int16_t duration) {
    // Dividing last keeps fractions until the end: 15 ms of 16-bit mono at 44100 Hz gives 2 * 15 *
    // 441 / 10 = 1323 bytes.
    const std::int64_t perChannel =
        static_cast<std::int64_t>(format.BytesPerSample()) * duration * (format.Rate / 100) / 10;
    return static_cast<std::int32_t>(perChannel * format.Channels());
}

} // namespace tonegen
