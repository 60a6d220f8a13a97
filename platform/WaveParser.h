#pragma once
// Reads the format and the sample data of a RIFF/WAVE PCM image held in memory. A pure function
// with no state, so that it can be fed any bytes at all: it never reads outside the buffer it is
// given and rejects whatever the sound output could not play.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// The playable part of a WAV image. data points into the image that was parsed and is valid as
// long as that image is; it holds frameCount whole frames of channels × bitsPerSample / 8 bytes,
// samples little-endian, 8-bit samples unsigned with 128 as silence.
struct WaveView {
    std::uint16_t Channels = 0;      // 1 or 2
    std::uint16_t BitsPerSample = 0; // 8 or 16
    std::uint32_t SampleRate = 0;    // frames per second, MinWaveRate..MaxWaveRate
    const std::uint8_t* Data = nullptr;
    std::size_t FrameCount = 0;
};

// The rates a playable image may have; outside them resampling to the device rate would either
// make no sense or blow a small image up beyond reason.
inline constexpr std::uint32_t MinWaveRate = 1000;
inline constexpr std::uint32_t MaxWaveRate = 384000;

// Parses the size bytes at image. The chunks after "RIFF" size "WAVE" are walked in order; the
// first "fmt " chunk must describe integer PCM (format tag 1) of 8 or 16 bits, 1 or 2 channels, a
// rate within the bounds above and a block align of channels × bits / 8; the first "data" chunk
// gives the samples. A data chunk that claims more bytes than the buffer holds is cut at the end
// of the buffer, and the bytes of a trailing partial frame are left out. Returns nullopt for
// anything else, a null image included.
std::optional<WaveView> ParseWaveImage(const void* image, std::size_t size);

} // namespace platform
