/*
 * Turns the words typed after the renderer's name into a RenderRequest, or into one line saying
 * what is wrong. ParseCommandLine settles spelling and abbreviations first; ParseRenderArguments
 * then checks the values in the order given, and the operands after that. The format and the
 * output name depend on each other, so they are completed last: a given output name may choose the
 * format, and otherwise the format chooses the extension that DefaultOutput adds.
 */
#include "RenderOptions.h"

#include "AsciiCase.h"
#include "CommandLine.h"

namespace {

// ParseRenderArguments compares these long names one by one, so a new entry needs a branch there;
// without one it would be accepted and ignored.
constexpr CommandOption RenderOptions[] = {
    {"output", 'o', true}, {"channels", 'c', true}, {"format", 'f', true},
    {"help", 'h', false},  {"version", 0, false},
};

// A name ending in ".mid" or ".midi", in any case.
bool NamesMidiFile(const std::string& path) {
    // The path must be longer than the suffix, which keeps the subtraction from wrapping and
    // leaves a bare ".mid" out.
    for (const std::string suffix : {".mid", ".midi"})
        if (path.size() > suffix.size() &&
            platform::SameAsciiName(path.substr(path.size() - suffix.size()), suffix))
            return true;
    return false;
}

} // namespace

std::string DefaultOutput(const std::string& Song, RenderFormat Format) {
    const std::string suffix = ".snd";
    const std::string extension = Format == RenderFormat::Midi ? ".mid" : ".wav";
    const std::size_t slash = Song.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The name after the last slash must hold more than the suffix: "songs/tune.SND" gives
    // "songs/tune.wav", while "songs/.snd" keeps its whole name and gives "songs/.snd.wav".
    if (Song.size() - nameStart > suffix.size() &&
        platform::SameAsciiName(Song.substr(Song.size() - suffix.size()), suffix))
        return Song.substr(0, Song.size() - suffix.size()) + extension;
    return Song + extension;
}

std::variant<RenderRequest, std::string>
ParseRenderArguments(const std::vector<std::string>& Args) {
    std::variant<CommandLine, std::string> parsed = ParseCommandLine(Args, RenderOptions);
    if (std::string* error = std::get_if<std::string>(&parsed))
        return std::move(*error);
    const CommandLine& line = std::get<CommandLine>(parsed);
    RenderRequest request;
    bool outputGiven = false;
    bool formatGiven = false;
    for (const GivenOption& given : line.Options) {
        // Help and version return at once, so no song is needed and later values go unchecked; a
        // bad value before them is still an error.
        if (given.Long == "help") {
            request.Help = true;
            return request;
        }
        if (given.Long == "version") {
            request.Version = true;
            return request;
        }
        if (given.Long == "output") {
            if (given.Value.empty())
                return std::string("--output: the file name is empty");
            request.Output = given.Value;
            outputGiven = true;
        } else if (given.Long == "channels") {
            if (given.Value == "1")
                request.Channels = SongChannels::Mono;
            else if (given.Value == "2")
                request.Channels = SongChannels::Stereo;
            else if (given.Value == "4")
                request.Channels = SongChannels::Four;
            else
                return "--channels: '" + given.Value + "' is not 1, 2 or 4";
        } else if (given.Long == "format") {
            if (platform::SameAsciiName(given.Value, "wav"))
                request.Format = RenderFormat::Wav;
            else if (platform::SameAsciiName(given.Value, "midi"))
                request.Format = RenderFormat::Midi;
            else
                return "--format: '" + given.Value + "' is not wav or midi";
            // Remembered so that an explicit wav holds even for an output named "x.mid".
            formatGiven = true;
        }
    }
    if (line.Operands.empty())
        return std::string("no song given");
    if (line.Operands.size() > 1)
        return "unexpected argument '" + line.Operands[1] + "' (one song at a time)";
    request.Song = line.Operands.front();
    if (request.Song.empty())
        return std::string("the song's file name is empty");
    // This must come before the default name, which takes its extension from the format. "-o
    // a.MIDI" without --format selects MIDI; "-" leaves WAV.
    if (!formatGiven && outputGiven && NamesMidiFile(request.Output))
        request.Format = RenderFormat::Midi;
    if (!outputGiven)
        request.Output = DefaultOutput(request.Song, request.Format);
    return request;
}

// The text restates defaults, accepted values and exit statuses that the code above and ExitStatus
// fix, so a change there needs one here.
std::string RenderUsage() {
    return "Usage: qmv-render [OPTION]... SONG.snd\n"
           "Renders a song of the Q-MV Soundfile Editor as a WAV file: its four tracks side by\n"
           "side, 100 ms a step, each note as the editor's tone generator sounds it; or writes\n"
           "its notes as a Standard MIDI File (format 1, a track each for Front, Rear, Left and\n"
           "Right on channels 1 to 4).\n"
           "\n"
           "  -o, --output FILE     write to FILE (- for standard output); by default the\n"
           "                        song's name with .wav (or .mid) in place of .snd\n"
           "  -f, --format wav|midi what to write; by default MIDI for a FILE ending in .mid\n"
           "                        or .midi, WAV for any other and for standard output\n"
           "  -c, --channels 1|2|4  mono, stereo (the default) or four channels, one a track:\n"
           "                        Front, Rear, Left, Right (WAV only)\n"
           "  -h, --help            show this help\n"
           "  --version             show the version\n"
           "\n"
           "Values go as --opt=VALUE or --opt VALUE, -oFILE or -o FILE; long options may be\n"
           "shortened while they stay unambiguous; -- ends the options.\n"
           "\n"
           "Exit status: 0 done, 1 the song could not be read or the file not written (no file\n"
           "is left behind), 2 a malformed command line.\n";
}
