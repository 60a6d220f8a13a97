/*
 * Turns a song into the bytes of a WAVE file and puts them on disk. The export renders the tracks
 * to interleaved 16-bit samples, whose number gives the frame count that the header needs. The
 * header is built whole in memory by a small byte appender, then written ahead of the samples. Two
 * channel layouts share one path and differ only in the format chunk, which is longer for four
 * channels.
 */
#include "SongWave.h"

#include "FileReplacement.h"

#include <bit>

namespace {

constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
// One bit a channel: 0x4 front centre, 0x100 back centre, 0x200 side left and 0x400 side right.
// WAVE readers match interleaved channels to the set bits from the lowest up, so the order is that
// of the tracks.
constexpr std::uint32_t FourTrackMask = 0x704;
// The PCM subformat, 00000001-0000-0010-8000-00AA00389B71, as it is stored.
constexpr std::uint8_t PcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

class LittleEndian {
  public:
    // Copies four characters; the array's fifth is the literal's closing NUL, which has no place
    // in a chunk tag.
    void Tag(const char (&tag)[5]) { FBytes.insert(FBytes.end(), tag, tag + 4); }
    void U16(std::uint16_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }
    void Bytes(const std::uint8_t* data, std::size_t size) {
        FBytes.insert(FBytes.end(), data, data + size);
    }
    std::vector<std::uint8_t> Take() { return std::move(FBytes); }

  private:
    // The lowest byte goes first whatever the machine's own order: 0x1234 as two bytes gives 34
    // 12.
    void Put(std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            FBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t> FBytes;
};

} // namespace

std::vector<std::uint8_t> SongWaveHeader(SongChannels channels, std::uint32_t frames) {
    const bool extensible = channels == SongChannels::Four;
    const auto count = static_cast<std::uint16_t>(channels);
    const std::uint16_t blockAlign = count * 2;
    const std::uint32_t dataSize = frames * blockAlign;
    const std::uint32_t fmtSize = extensible ? 40 : 16;

    LittleEndian out;
    out.Tag("RIFF");
    // The RIFF size leaves out its own eight bytes, the tag and the size field: 36 + dataSize with
    // the 16-byte format chunk, 60 + dataSize with the 40-byte one.
    out.U32(4 + (8 + fmtSize) + 8 + dataSize);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.U32(fmtSize);
    out.U16(extensible ? FormatExtensible : FormatPcm);
    out.U16(count);
    out.U32(SongRate);
    out.U32(SongRate * blockAlign);
    out.U16(blockAlign);
    out.U16(16);
    if (extensible) {
        out.U16(22); // the extension's size
        out.U16(16); // valid bits per sample
        out.U32(FourTrackMask);
        out.Bytes(PcmSubformat, sizeof PcmSubformat);
    }
    out.Tag("data");
    out.U32(dataSize);
    return out.Take();
}

void WriteSongWave(const std::string& path, SongChannels channels,
                   std::span<const std::int16_t> samples) {
    static_assert(std::endian::native == std::endian::little, "samples are written as they lie");
    // The samples must make up whole frames: the header counts whole ones, while every sample is
    // written.
    const auto frames =
        static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels));
    const std::vector<std::uint8_t> header = SongWaveHeader(channels, frames);
    FileReplacement file(path);
    file.Write(header.data(), header.size());
    file.Write(samples.data(), samples.size_bytes());
    // Comes after both writes, so a write that throws never reaches it.
    file.Commit();
}

void ExportSongWave(const std::string& path, const TSongPatterns& song, const TrackSounds& sounds,
                    SongChannels channels) {
    WriteSongWave(path, channels, RenderSong(song, sounds, channels));
}

void ExportSongWave(const std::string& path, const TSongPatterns& song, SongChannels channels) {
    ExportSongWave(path, song, TrackSounds{}, channels);
}
