#pragma once
// The command line of qmv-render: qmv-render SONG.snd [-o OUT|DIR/] [--channels 1|2|4]
// [--format wav|flac|ogg|mp3|midi] [--quality Q] [--tracks LIST] [--stems].

#include "SongSound.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// What qmv-render writes: the song's sound in one of the audio formats (in the order of
// AudioFormat, SongAudioFile.h), or its notes as a Standard MIDI File.
enum class RenderFormat { Wav, Flac, Ogg, Mp3, Midi };

struct RenderRequest {
    std::string Song;
    // The song's path with ".wav" (or ".mid") in place of ".snd" unless -o names another; "-" is
    // standard output.
    std::string Output;
    SongChannels Channels = SongChannels::Stereo;
    // --format when given; otherwise the format the output's extension names (".mid" and
    // ".midi", ".flac", ".ogg", ".mp3", in any case), WAV for any other, standard output
    // included.
    RenderFormat Format = RenderFormat::Wav;
    // --quality, within the format's range (SongAudioFile.h); none for the format's default.
    std::optional<double> Quality;
    // --tracks: the tracks that sound; the others are rests.
    HeardTracks Tracks = AllTracksHeard;
    // --stems: one mono file per track that holds notes, in the folder Output names (the song's
    // own folder by default), each named after the song and the track: "song-Front.wav".
    bool Stems = false;
    bool Help = false;
    bool Version = false;
};

// The request that args (without the program name) describe, or a one-line message saying what
// is wrong with them.
std::variant<RenderRequest, std::string> ParseRenderArguments(const std::vector<std::string>& args);

// The output that goes with a song's path by default: ".snd" (in any case) replaced by ".wav"
// (".mid" for MIDI), or that added to a name that does not end in ".snd".
std::string DefaultOutput(const std::string& song, RenderFormat format = RenderFormat::Wav);

// The tracks a --tracks list names: track names (Front, Rear, Left, Right, in any case) or
// numbers 1..4, separated by commas; or a message saying what is wrong with it.
std::variant<HeardTracks, std::string> ParseTrackList(const std::string& list);

// The file of track t's stem of song in folder, in format: "FOLDER/SONG-Front.wav".
std::string StemPath(const std::string& folder, const std::string& song, int t,
                     RenderFormat format);

// The text that --help prints.
std::string RenderUsage();
