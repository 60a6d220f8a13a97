#pragma once
// A song's sound as a WAV file: 16-bit PCM at SongRate. One and two channels are plain PCM with
// the 44-byte header; four channels are WAVE_FORMAT_EXTENSIBLE with the 16-bit PCM subformat and
// the channel mask 0x704 (front centre, back centre, side left, side right: the tracks Front,
// Rear, Left and Right), a 68-byte header.

#include "SongSound.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The header of a file of frames frames in channels.
std::vector<std::uint8_t> SongWaveHeader(SongChannels channels, std::uint32_t frames);

// Writes the header and samples (interleaved, whole frames of channels) to path, or to standard
// output for "-", in one replacement of the file (platform/FileReplacement.h: through links to
// their target, keeping the file's mode, whole or not at all), whose std::system_error it
// raises.
void WriteSongWave(const std::string& path, SongChannels channels,
                   std::span<const std::int16_t> samples);

// Renders song, each track in its sound, and writes it as WriteSongWave does.
void ExportSongWave(const std::string& path, const TSongPatterns& song, const TrackSounds& sounds,
                    SongChannels channels);
// The same with every track in the window's generator's sound.
void ExportSongWave(const std::string& path, const TSongPatterns& song, SongChannels channels);
