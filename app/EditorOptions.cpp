/*
 * Turns the argument words into EditorOptions in two steps: ParseCommandLine sorts them by the
 * Options table, then the result is folded into two flags and at most one song. An error from
 * either step comes back as the string alternative; nothing is printed here.
 */
#include "EditorOptions.h"

#include "CommandLine.h"

#include <array>

namespace {

constexpr std::array<CommandOption, 2> Options{{
    {"help", 'h', false},
    {"version", 0, false},
}};

} // namespace

std::variant<EditorOptions, std::string>
ParseEditorArguments(const std::vector<std::string>& args) {
    const std::variant<CommandLine, std::string> parsed = ParseCommandLine(args, Options);
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
        return *error;
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    EditorOptions options;
    for (const GivenOption& given : line.Options) {
        // Or-ed over the whole list, so a repeated option changes nothing and a later one cannot
        // clear an earlier. The names must match those in Options.
        options.Help = options.Help || given.Long == "help";
        options.Version = options.Version || given.Long == "version";
    }
    // Checked before the flags are returned, so "--help a.snd b.snd" gives this error, not the
    // help.
    if (line.Operands.size() > 1) {
        return std::string("more than one song given");
    }
    if (!line.Operands.empty()) {
        options.Song = line.Operands.front();
    }
    return options;
}

std::string EditorUsage() {
    return "Usage: qmv-editor [OPTION]... [FILE.snd]\n"
           "Open the Q-MV Soundfile Editor, with the song FILE.snd loaded when one is given.\n"
           "\n"
           "  -h, --help            show this help\n"
           "  --version             show the version\n"
           "The toolkit's own options, such as -platform or -style, are taken as well.\n"
           "\n"
           "Unsaved work is kept in recovery copies in $XDG_STATE_HOME/qmv-editor/recovery\n"
           "(~/.local/state/qmv-editor/recovery) and offered at the next start after a crash.\n"
           "Exit status: 0 when the window was closed, 1 when it could not be opened,\n"
           "2 for a malformed command line.\n";
}
