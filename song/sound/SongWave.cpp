/*
 * Puts a WAV header in front of 16-bit samples and sends both through one file replacement. The
 * export functions render the whole song into memory before the file is opened, so a failed
 * rendering does not touch it. The header's frame count is worked out from the number of samples.
 */
#include "SongWave.h"

#include "FileReplacement.h"
#include "WaveHeader.h"

#include <bit>

namespace {

// The speakers of the four tracks Front, Rear, Left and Right.
constexpr std::uint32_t FourTrackMask = 0x704;

} // namespace

std::vector<std::uint8_t> SongWaveHeader(SongChannels channels, std::uint32_t frames) {
    const platform::WaveFormat format{.Channels = static_cast<std::uint16_t>(channels),
                                      .SampleRate = SongRate,
                                      .BitsPerSample = 16,
                                      .ChannelMask =
                                          channels == SongChannels::Four ? FourTrackMask : 0};
    // The data size in bytes, two a sample: 9600 stereo frames make 9600 * 2 * 2 = 38 400.
    return platform::WaveHeader(format, frames * format.Channels * 2);
}

void WriteSongWave(const std::string& path, SongChannels channels,
                   std::span<const std::int16_t> samples) {
    static_assert(std::endian::native == std::endian::little, "samples are written as they lie");
    const auto frames =
        static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels));
    const std::vector<std::uint8_t> header = SongWaveHeader(channels, frames);
    platform::FileReplacement file(path, platform::FileReplacement::Dash::StandardOutput);
    file.Write(header.data(), header.size());
    file.Write(samples.data(), samples.size_bytes());
    // Commit has to follow both writes, since the file is replaced whole or not at all.
    file.Commit();
}

void ExportSongWave(const std::string& path, const TSongPatterns& song, const TrackSounds& sounds,
                    SongChannels channels) {
    WriteSongWave(path, channels, RenderSong(song, sounds, channels));
}

void ExportSongWave(const std::string& path, const TSongPatterns& song, SongChannels channels) {
    ExportSongWave(path, song, TrackSounds{}, channels);
}
