#pragma once
// A song's sound in the formats that players and games take, besides WAV: FLAC, lossless, with
// exactly the WAV file's samples at SongRate; Ogg Vorbis and MP3, lossy, at 48 000 frames a
// second (MP3 goes no higher, and every player of either takes it), resampled with soxr. The
// encoders are libsndfile's, which writes into memory; the bytes then go to the file in one
// replacement (platform/FileReplacement.h), so that a failed encoding leaves nothing behind.
// The song's name is the file's title tag. WAV itself is SongWave.h's file, byte for byte.
//
// What the quality means depends on the format: FLAC's compression level 0..8 (5 by default;
// every level holds the same samples), Vorbis quality 0..1 (0.6), MP3 bit rate 32..320 kbit/s,
// constant (192).

#include "SongSound.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class AudioFormat { Wav, Flac, Ogg, Mp3 };

// One row of the table of formats.
struct AudioEncoding {
    AudioFormat Format;
    // As messages and the export dialog name it: "FLAC".
    const char* Name;
    // The file name's extension, without the dot, and the name --format takes.
    const char* Extension;
    // libsndfile's major format and subtype; 0 for WAV, which SongWave.h writes.
    int SndfileFormat;
    // The frames a second in the file.
    int Rate;
    double DefaultQuality;
    double LowestQuality;
    double HighestQuality;
    // The most channels the format holds.
    int MostChannels;
};

// The table's row of format.
const AudioEncoding& EncodingOf(AudioFormat format);
// The format of a name ("wav", "flac", "ogg", "mp3", in any case), or none.
std::optional<AudioFormat> AudioFormatNamed(std::string_view name);
// The format a path's extension names (".wav", ".flac", ".ogg", ".oga", ".mp3", in any case), or
// none.
std::optional<AudioFormat> AudioFormatOfPath(std::string_view path);

// Raised for an encoder that the library on this machine lacks; what() names it.
class EncoderMissing : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Whether the library on this machine writes encoding (sf_format_check); WAV always.
bool CanEncode(const AudioEncoding& encoding, SongChannels channels);

// The whole file of samples (interleaved, whole frames of channels at SongRate) in encoding,
// with title as its title tag and quality (within the encoding's range; its default when none).
// Raises EncoderMissing when the library lacks the encoder, std::invalid_argument for a quality
// out of range or too many channels, std::runtime_error when the library fails.
std::vector<std::uint8_t> EncodeSongAudio(const AudioEncoding& encoding, SongChannels channels,
                                          std::span<const std::int16_t> samples,
                                          const std::string& title,
                                          std::optional<double> quality = std::nullopt);

// Encodes as EncodeSongAudio does and writes the file to path ("-" for standard output) in one
// replacement; nothing is written when the encoding fails. Errors name path: "cannot write
// 'PATH': REASON".
void WriteSongAudio(const std::string& path, const AudioEncoding& encoding, SongChannels channels,
                    std::span<const std::int16_t> samples, const std::string& title,
                    std::optional<double> quality = std::nullopt);
