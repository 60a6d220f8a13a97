#pragma once
// The RIFF/WAVE header of integer PCM data, the one writer of it for every WAV the project makes
// (the tone generator's image, the song's files). Plain PCM is the 44-byte header; with a channel
// mask it is WAVE_FORMAT_EXTENSIBLE with the PCM subformat, 68 bytes.

#include <cstdint>
#include <vector>

namespace platform {

struct WaveFormat {
    std::uint16_t Channels = 1;
    std::uint32_t SampleRate = 96000;
    std::uint16_t BitsPerSample = 16; // 8 (unsigned) or 16 (signed)
    // The speaker of each channel (bit 0 front left ...); 0 for plain PCM.
    std::uint32_t ChannelMask = 0;
};

// The header of a data chunk of dataSize bytes in format. Its sizes count the header and the
// data only: whatever follows the data (the image's tail) is outside them.
std::vector<std::uint8_t> WaveHeader(const WaveFormat& format, std::uint32_t dataSize);

} // namespace platform
