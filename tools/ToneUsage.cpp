/*
 * Builds the --help text by putting one formatted block per entry of the option table between a
 * fixed introduction and the exit statuses, so a new table entry shows up without a change here.
 */
#include "ToneOptions.h"

#include <string_view>

namespace {

// Where each option's help begins; its later lines begin there too.
constexpr std::size_t HelpColumn = 28;

// "  -o, --output FILE         write ...", one line per line of the option's help.
std::string OptionLines(const ToneOption& option) {
    std::string name = "  ";
    // Without a short form the long name moves left to column 2; no gap is kept for it.
    if (option.Command.Short != 0) {
        name += std::string("-") + option.Command.Short + ", ";
    }
    name += std::string("--") + option.Command.Long;
    if (*option.Argument != '\0') {
        name += std::string(" ") + option.Argument;
    }
    std::string lines;
    std::string_view help = option.Help;
    // The added space keeps a name of 28 or more characters apart from its help. "  -o, --output
    // FILE " has 20, so 8 blanks follow; later lines start from an empty lead and get 28.
    for (std::string lead = name + " ";; lead.clear()) {
        if (lead.size() < HelpColumn) {
            lead.resize(HelpColumn, ' ');
        }
        // On the last line end is npos, and substr then takes all that remains.
        const std::size_t end = help.find('\n');
        lines += lead;
        lines += help.substr(0, end);
        lines += '\n';
        if (end == std::string_view::npos) {
            return lines;
        }
        help.remove_prefix(end + 1);
    }
}

} // namespace

std::string ToneUsage() {
    std::string usage =
        "Usage: qmv-tone [OPTION]... -o FILE | --play\n"
        "Synthesises one tone and writes it as a WAV file, plays it, or both.\n"
        "Options apply in the order given. Numbers out of range are clamped to the nearer\n"
        "bound (so is anything beyond -32768..32767). Values go as --opt=VALUE or --opt VALUE,\n"
        "-oFILE or -o FILE; long options may be shortened while they stay unambiguous.\n"
        "\n";
    for (const ToneOption& option : ToneOptionTable()) {
        usage += OptionLines(option);
    }
    usage += "\n"
             "Exit status: 0 done, 1 the file could not be written or the tone not built,\n"
             "2 a malformed command line.\n";
    return usage;
}
