#pragma once
// The command line of qmv-render: qmv-render SONG.snd [-o OUT.wav|OUT.mid] [--channels 1|2|4]
// [--format wav|midi].

#include "SongSound.h"

#include <string>
#include <variant>
#include <vector>

// What qmv-render writes: the song's sound, or its notes as a Standard MIDI File.
enum class RenderFormat { Wav, Midi };

struct RenderRequest {
    std::string Song;
    // The song's path with ".wav" (or ".mid") in place of ".snd" unless -o names another; "-" is
    // standard output.
    std::string Output;
    SongChannels Channels = SongChannels::Stereo;
    // --format when given; otherwise MIDI for an output ending in ".mid" or ".midi" (in any
    // case), WAV for any other, standard output included.
    RenderFormat Format = RenderFormat::Wav;
    bool Help = false;
    bool Version = false;
};

// The request that args (without the program name) describe, or a one-line message saying what
// is wrong with them.
std::variant<RenderRequest, std::string> ParseRenderArguments(const std::vector<std::string>& Args);

// The output that goes with a song's path by default: ".snd" (in any case) replaced by ".wav"
// (".mid" for MIDI), or that added to a name that does not end in ".snd".
std::string DefaultOutput(const std::string& Song, RenderFormat Format = RenderFormat::Wav);

// The text that --help prints.
std::string RenderUsage();
