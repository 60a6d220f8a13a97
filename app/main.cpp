#include "Application.h"
#include "EditorOptions.h"
#include "EditorStart.h"
#include "MainWindow.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int ExitUsage = 2;

// The toolkit's options are words after a single dash ("-platform", "-style=fusion"); ours are
// letters after one dash or words after two.
bool HasToolkitOption(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (argv[i][0] == '-' && std::isalpha(static_cast<unsigned char>(argv[i][1])) &&
            std::isalpha(static_cast<unsigned char>(argv[i][2]))) {
            return true;
        }
    }
    return false;
}

int UsageError(const std::string& error) {
    std::fprintf(stderr, "qmv-editor: %s; usage: qmv-editor [OPTION]... [FILE.snd] (see --help)\n",
                 error.c_str());
    return ExitUsage;
}

// Answers --help and --version; true when one was asked.
bool Answered(const EditorOptions& options) {
    if (options.Help) {
        std::fputs(EditorUsage().c_str(), stdout);
    } else if (options.Version) {
        std::puts("qmv-editor " QMV_VERSION);
    }
    return options.Help || options.Version;
}

} // namespace

int main(int argc, char** argv) {
    // Without a display the application object cannot be made, and --help needs none; the
    // toolkit's options are only known once it is made.
    const auto early = ParseEditorArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* options = std::get_if<EditorOptions>(&early); options && Answered(*options)) {
        return 0;
    }
    if (const auto* error = std::get_if<std::string>(&early);
        error && !HasToolkitOption(argc, argv)) {
        return UsageError(*error);
    }
    TApplication application(argc, argv);
    const auto parsed = ParseEditorArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        return UsageError(*error);
    }
    const EditorOptions& options = std::get<EditorOptions>(parsed);
    if (Answered(options)) {
        return 0;
    }
    return application.Run([] { return std::make_unique<MainWindow>(); },
                           [song = options.Song](QWidget& window) {
                               StartEditor(static_cast<MainWindow&>(window), song);
                           });
}
