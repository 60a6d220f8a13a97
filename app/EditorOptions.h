#pragma once
// The command line of qmv-editor: "qmv-editor [OPTION]... [FILE.snd]", with the conventions of
// the project's other programs (see CommandLine.h). The toolkit's own options (-platform,
// -display, ...) are taken off the command line by the application object, so the editor parses
// what is left once it exists; --help and --version are answered before, without a display.

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct EditorOptions {
    bool Help = false;
    bool Version = false;
    // The song to load at start, if any.
    std::optional<std::string> Song;
};

// args without the program's name; a one-line message for a malformed command line (an unknown
// option, more than one file).
std::variant<EditorOptions, std::string> ParseEditorArguments(const std::vector<std::string>& args);

// The text of --help.
std::string EditorUsage();
