#include "ToneOptions.h"

#include <string_view>

namespace {

// Where each option's help begins; its later lines begin there too.
constexpr std::size_t HelpColumn = 28;

// "  -o, --output FILE         write ...", one line per line of the option's help.
std::string OptionLines(const ToneOption& Option) {
    std::string Name = "  ";
    if (Option.Command.Short != 0) {
        Name += std::string("-") + Option.Command.Short + ", ";
    }
    Name += std::string("--") + Option.Command.Long;
    if (*Option.Argument != '\0') {
        Name += std::string(" ") + Option.Argument;
    }
    std::string Lines;
    std::string_view Help = Option.Help;
    for (std::string Lead = Name + " ";; Lead.clear()) {
        if (Lead.size() < HelpColumn) {
            Lead.resize(HelpColumn, ' ');
        }
        const std::size_t End = Help.find('\n');
        Lines += Lead;
        Lines += Help.substr(0, End);
        Lines += '\n';
        if (End == std::string_view::npos) {
            return Lines;
        }
        Help.remove_prefix(End + 1);
    }
}

} // namespace

std::string ToneUsage() {
    std::string Usage =
        "Usage: qmv-tone [OPTION]... -o FILE | --play\n"
        "Synthesises one tone and writes it as a WAV file, plays it, or both.\n"
        "Options apply in the order given. Numbers out of range are clamped to the nearer\n"
        "bound (so is anything beyond -32768..32767). Values go as --opt=VALUE or --opt VALUE,\n"
        "-oFILE or -o FILE; long options may be shortened while they stay unambiguous.\n"
        "\n";
    for (const ToneOption& Option : ToneOptionTable()) {
        Usage += OptionLines(Option);
    }
    Usage += "\n"
             "Exit status: 0 done, 1 the file could not be written or the tone not built,\n"
             "2 a malformed command line.\n";
    return Usage;
}
