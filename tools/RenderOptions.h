#pragma once
// The command line of qmv-render: qmv-render SONG.snd [-o OUT.wav] [--channels 1|2|4].

#include "SongSound.h"

#include <string>
#include <variant>
#include <vector>

struct RenderRequest {
    std::string Song;
    // The song's path with ".wav" in place of ".snd" unless -o names another; "-" is standard
    // output.
    std::string Output;
    SongChannels Channels = SongChannels::Stereo;
    bool Help = false;
    bool Version = false;
};

// The request that args (without the program name) describe, or a one-line message saying what
// is wrong with them.
std::variant<RenderRequest, std::string> ParseRenderArguments(const std::vector<std::string>& Args);

// The output that goes with a song's path by default: ".snd" (in any case) replaced by ".wav",
// or ".wav" added to a name that does not end in ".snd".
std::string DefaultOutput(const std::string& Song);

// The text that --help prints.
std::string RenderUsage();
