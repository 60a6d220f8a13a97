/*
 * Builds the bytes that go in front of PCM samples by appending tags and little-endian fields to a
 * ByteWriter in file order. A nonzero channel mask selects the longer format chunk, and that one
 * choice also settles the chunk's size and format tag.
 */
#include "WaveHeader.h"

#include "ByteWriter.h"

namespace platform {

namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
// The PCM subformat, 00000001-0000-0010-8000-00AA00389B71, as it is stored.
constexpr std::uint8_t PcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

} // namespace

std::vector<std::uint8_t> WaveHeader(const WaveFormat& format, std::uint32_t dataSize) {
    const bool extensible = format.ChannelMask != 0;
    const auto blockAlign =
        static_cast<std::uint16_t>(format.Channels * (format.BitsPerSample / 8));
    // The extension adds 24 bytes to the basic 16: its own 2-byte size field and the 22 bytes that
    // field counts.
    const std::uint32_t fmtSize = extensible ? 40 : 16;

    ByteWriter out;
    out.Tag("RIFF");
    // Counts what follows this field: for plain PCM 4 + 24 + 8 = 36 bytes plus the data.
    out.U32LE(4 + (8 + fmtSize) + 8 + dataSize);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.U32LE(fmtSize);
    out.U16LE(extensible ? FormatExtensible : FormatPcm);
    out.U16LE(format.Channels);
    out.U32LE(format.SampleRate);
    out.U32LE(format.SampleRate * blockAlign);
    out.U16LE(blockAlign);
    out.U16LE(format.BitsPerSample);
    if (extensible) {
        out.U16LE(22);                   // the extension's size
        out.U16LE(format.BitsPerSample); // valid bits per sample
        out.U32LE(format.ChannelMask);
        out.Bytes(PcmSubformat, sizeof PcmSubformat);
    }
    out.Tag("data");
    out.U32LE(dataSize);
    return out.Take();
}

} // namespace platform
