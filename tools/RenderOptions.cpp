/*
 * Turns the arguments of the renderer into a RenderRequest, or into a one-line message where they
 * are wrong. ParseCommandLine first splits them into options and operands; ParseRenderArguments
 * then stores each option's value, and only afterwards settles what depends on several of them.
 * That order matters: the format may come from the output's name, the default output's name comes
 * from the format, and the limits on quality and channels are those of the final format. The
 * helpers for track lists, stem names and the usage text work without a request.
 */
#include "RenderOptions.h"

#include "AsciiCase.h"
#include "CommandLine.h"
#include "SongAudioFile.h"
#include "SongMidi.h"

#include <charconv>
#include <sstream>

namespace {

// Each row holds the long name, the letter or 0 for none, and whether a value follows.
// ParseRenderArguments compares against the same long names, so a row without a branch there would
// be accepted and then have no effect.
constexpr CommandOption RenderOptions[] = {
    {"output", 'o', true}, {"channels", 'c', true}, {"format", 'f', true}, {"quality", 'q', true},
    {"tracks", 't', true}, {"stems", 0, false},     {"help", 'h', false},  {"version", 0, false},
};

// Gives the extension without its dot. MIDI has to be handled before the cast, because AudioFormat
// has no value for it; the other formats rely on both enums having the same order.
const char* Extension(RenderFormat format) {
    return format == RenderFormat::Midi ? "mid"
                                        : EncodingOf(static_cast<AudioFormat>(format)).Extension;
}

// The format a name of --format gives, or none.
std::optional<RenderFormat> FormatNamed(const std::string& name) {
    if (platform::SameAsciiName(name, "midi") || platform::SameAsciiName(name, "mid")) {
        return RenderFormat::Midi;
    }
    if (const std::optional<AudioFormat> audio = AudioFormatNamed(name)) {
        return static_cast<RenderFormat>(*audio);
    }
    return std::nullopt;
}

// A name ending in ".mid" or ".midi", in any case.
bool NamesMidiFile(const std::string& path) {
    for (const std::string suffix : {".mid", ".midi"}) {
        // The path must be longer than the suffix, so ".mid" alone does not count, and the
        // subtraction in the next test cannot wrap below zero.
        if (path.size() > suffix.size() &&
            platform::SameAsciiName(path.substr(path.size() - suffix.size()), suffix)) {
            return true;
        }
    }
    return false;
}

} // namespace

// "songs/Tune.SND" becomes "songs/Tune.mid" for MIDI, and "tune" becomes "tune.wav" for WAV.
std::string DefaultOutput(const std::string& song, RenderFormat format) {
    const std::string suffix = ".snd";
    const std::string extension = std::string(".") + Extension(format);
    const std::size_t slash = song.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The length is counted from behind the last slash, so that a file named only ".snd" keeps its
    // name: "dir/.snd" becomes "dir/.snd.wav" and not "dir/.wav".
    if (song.size() - nameStart > suffix.size() &&
        platform::SameAsciiName(song.substr(song.size() - suffix.size()), suffix)) {
        return song.substr(0, song.size() - suffix.size()) + extension;
    }
    return song + extension;
}

// The options are taken in the order given and the first bad one ends the parse. Where an option
// is repeated, the later value replaces the earlier one.
std::variant<RenderRequest, std::string>
ParseRenderArguments(const std::vector<std::string>& args) {
    std::variant<CommandLine, std::string> parsed = ParseCommandLine(args, RenderOptions);
    if (std::string* error = std::get_if<std::string>(&parsed)) {
        return std::move(*error);
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    RenderRequest request;
    bool outputGiven = false;
    bool formatGiven = false;
    bool channelsGiven = false;
    std::string qualityText;
    for (const GivenOption& given : line.Options) {
        // Help and version return at once, so a missing song or a bad value further on does not
        // matter. An error in an option before them is still reported.
        if (given.Long == "help") {
            request.Help = true;
            return request;
        }
        if (given.Long == "version") {
            request.Version = true;
            return request;
        }
        if (given.Long == "output") {
            if (given.Value.empty()) {
                return std::string("--output: the file name is empty");
            }
            request.Output = given.Value;
            outputGiven = true;
        } else if (given.Long == "channels") {
            if (given.Value == "1") {
                request.Channels = SongChannels::Mono;
            } else if (given.Value == "2") {
                request.Channels = SongChannels::Stereo;
            } else if (given.Value == "4") {
                request.Channels = SongChannels::Four;
            } else {
                return "--channels: '" + given.Value + "' is not 1, 2 or 4";
            }
            channelsGiven = true;
        } else if (given.Long == "format") {
            const std::optional<RenderFormat> format = FormatNamed(given.Value);
            if (!format) {
                return "--format: '" + given.Value + "' is not wav, flac, ogg, mp3 or midi";
            }
            request.Format = *format;
            formatGiven = true;
        } else if (given.Long == "quality") {
            const char* end = given.Value.data() + given.Value.size();
            double quality = 0;
            // from_chars stops at the first character that does not belong to the number, so stop
            // must have reached the end: "5x" is refused although 5 was read. It takes a point as
            // the decimal sign in any locale.
            const auto [stop, error] = std::from_chars(given.Value.data(), end, quality);
            if (given.Value.empty() || error != std::errc() || stop != end) {
                return "--quality: '" + given.Value + "' is not a number";
            }
            request.Quality = quality;
            // The range depends on the format, which may not be known yet. The text is kept so
            // that the later message can quote the value as it was typed.
            qualityText = given.Value;
        } else if (given.Long == "tracks") {
            std::variant<HeardTracks, std::string> tracks = ParseTrackList(given.Value);
            if (std::string* error = std::get_if<std::string>(&tracks)) {
                return "--tracks: " + *error;
            }
            request.Tracks = std::get<HeardTracks>(tracks);
        } else if (given.Long == "stems") {
            request.Stems = true;
        }
    }
    if (line.Operands.empty()) {
        return std::string("no song given");
    }
    if (line.Operands.size() > 1) {
        return "unexpected argument '" + line.Operands[1] + "' (one song at a time)";
    }
    request.Song = line.Operands.front();
    if (request.Song.empty()) {
        return std::string("the song's file name is empty");
    }
    // With --stems the output is a folder, so its name says nothing about the format. Otherwise
    // "-o a.mid" selects MIDI, and a name that neither test recognises leaves the format at WAV.
    if (!formatGiven && outputGiven && !request.Stems) {
        if (NamesMidiFile(request.Output)) {
            request.Format = RenderFormat::Midi;
        } else if (const std::optional<AudioFormat> audio = AudioFormatOfPath(request.Output)) {
            request.Format = static_cast<RenderFormat>(*audio);
        }
    }
    if (request.Stems) {
        if (request.Format == RenderFormat::Midi) {
            return std::string("--stems: the stems are sound files, not MIDI");
        }
        // Channels is stereo by default, so its value cannot show whether --channels was given;
        // the flag can.
        if (channelsGiven) {
            return std::string("--stems: every stem is one channel; --channels does not apply");
        }
        if (!outputGiven) {
            const std::size_t slash = request.Song.rfind('/');
            // The slash stays in the folder, so "/a.snd" gives "/" and not an empty name. A song
            // without a slash gives the current folder.
            request.Output = slash == std::string::npos ? "." : request.Song.substr(0, slash + 1);
        }
    } else if (!outputGiven) {
        // This has to follow the choice of format, since the extension comes from it.
        request.Output = DefaultOutput(request.Song, request.Format);
    }
    if (request.Format != RenderFormat::Midi) {
        const AudioEncoding& encoding = EncodingOf(static_cast<AudioFormat>(request.Format));
        // The enum's values serve as channel counts here. Stems are left out because each is mono,
        // while Channels still holds its default.
        if (!request.Stems && static_cast<int>(request.Channels) > encoding.MostChannels) {
            return std::string("--channels: ") + encoding.Name + " holds at most " +
                   std::to_string(encoding.MostChannels) + " channels";
        }
        // Equal limits mark an encoding without a quality setting. Testing this before the range
        // gives such a format its own message instead of a range of one value.
        if (request.Quality && encoding.HighestQuality == encoding.LowestQuality) {
            return std::string("--quality: ") + encoding.Name + " has no quality to choose";
        }
        if (request.Quality && (*request.Quality < encoding.LowestQuality ||
                                *request.Quality > encoding.HighestQuality)) {
            // A stream prints the limits without trailing zeros, as 0..8, where std::to_string
            // would give 0.000000..8.000000.
            std::ostringstream range;
            range << encoding.LowestQuality << ".." << encoding.HighestQuality;
            return "--quality: '" + qualityText + "' is not within " + range.str() + " for " +
                   encoding.Name;
        }
    } else if (request.Quality) {
        return std::string("--quality: MIDI has no quality to choose");
    }
    return request;
}

// Splits the list at its commas and sets bit t for each track found: "2,4" sets bits 1 and 3.
// Naming a track twice changes nothing. Every piece must name a track, so an empty list, a doubled
// comma and a trailing comma are errors.
std::variant<HeardTracks, std::string> ParseTrackList(const std::string& list) {
    HeardTracks tracks;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string name =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int found = -1;
        for (int t = 0; t < TrackCount; ++t) {
            // Names match in any case, but numbers must match the digits exactly, so "01" and " 1"
            // are refused.
            if (platform::SameAsciiName(name, SongMidiTrackNames[static_cast<std::size_t>(t)]) ||
                name == std::to_string(t + 1)) {
                found = t;
            }
        }
        if (found < 0) {
            return (name.empty() ? std::string("an empty track name")
                                 : "'" + name + "' is not a track") +
                   " in '" + list + "' (Front, Rear, Left, Right or 1..4, comma-separated)";
        }
        tracks.set(static_cast<std::size_t>(found));
        if (comma == std::string::npos) {
            return tracks;
        }
        start = comma + 1;
    }
}

// The index t counts from 0 and must be below the number of track names; it is not checked.
// Folders "out" and "out/" give the same path, and an empty folder gives a path relative to the
// current one.
std::string StemPath(const std::string& folder, const std::string& song, int t,
                     RenderFormat format) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + SongMidiName(song) + "-" + SongMidiTrackNames[static_cast<std::size_t>(t)] + "." +
           Extension(format);
}

// The ranges and defaults in this text are written out by hand, so a change to the option table or
// to an encoding's limits has to be repeated here.
std::string RenderUsage() {
    return "Usage: qmv-render [OPTION]... SONG.snd\n"
           "Renders a song of the Q-MV Soundfile Editor as a WAV, FLAC, Ogg Vorbis or MP3 file:\n"
           "its four tracks side by side, 100 ms a step, each note as the editor's tone\n"
           "generator sounds it; or writes its notes as a Standard MIDI File (format 1, a track\n"
           "each for Front, Rear, Left and Right on channels 1 to 4).\n"
           "\n"
           "  -o, --output FILE     write to FILE (- for standard output); by default the\n"
           "                        song's name with the format's extension in place of .snd\n"
           "  -f, --format wav|flac|ogg|mp3|midi\n"
           "                        what to write; by default the format FILE's extension\n"
           "                        names (.wav, .flac, .ogg, .mp3, .mid, .midi), WAV for any\n"
           "                        other and for standard output\n"
           "  -q, --quality Q       FLAC: compression level 0..8 (5); Ogg Vorbis: quality\n"
           "                        0..1 (0.6); MP3: bit rate 32..320 kbit/s (192)\n"
           "  -c, --channels 1|2|4  mono, stereo (the default) or four channels, one a track:\n"
           "                        Front, Rear, Left, Right (not MIDI, nor MP3)\n"
           "  -t, --tracks LIST     only these tracks sound, the others are rests; LIST holds\n"
           "                        names or numbers 1..4, comma-separated: Front,Right\n"
           "      --stems           one mono file per track that holds notes, each as long as\n"
           "                        the song, in the folder -o names (the song's by default):\n"
           "                        SONG-Front.wav, SONG-Rear.wav, ...\n"
           "  -h, --help            show this help\n"
           "  --version             show the version\n"
           "\n"
           "Values go as --opt=VALUE or --opt VALUE, -oFILE or -o FILE; long options may be\n"
           "shortened while they stay unambiguous; -- ends the options.\n"
           "\n"
           "Exit status: 0 done, 1 the song could not be read or the file not written (no file\n"
           "is left behind), 2 a malformed command line.\n";
}
