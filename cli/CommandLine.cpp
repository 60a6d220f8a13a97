/*
 * Turns a program's words into options and operands by driving getopt_long over tables built from
 * the caller's CommandOption list, then mapping each answer back to its entry. The first malformed
 * word ends the parse with a message in place of the result, so a caller never gets a half-filled
 * line. getopt keeps its place in global variables, so two parses must not run at once.
 */
#include "CommandLine.h"

#include <getopt.h>

namespace {

// Long-only options answer with a value past every character.
constexpr int LongOnly = 256;

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The long options that the typed "--name" or "--name=value" could abbreviate.
std::vector<std::string> Candidates(const std::string& typed,
                                    std::span<const CommandOption> options) {
    // Without '=', find gives npos, and npos - 2 still reaches past the end, so the whole rest is
    // taken; "--out=x" gives 5 - 2 = 3 characters, "out".
    const std::string name = typed.substr(2, typed.find('=') - 2);
    std::vector<std::string> found;
    for (const CommandOption& option : options) {
        const std::string full = option.Long;
        // An exact name wins at once, even where it also begins a longer one.
        if (full == name) {
            return {full};
        }
        if (full.compare(0, name.size(), name) == 0) {
            found.push_back(full);
        }
    }
    return found;
}

} // namespace

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args,
                                                        std::span<const CommandOption> options) {
    // getopt starts at word 1, so word 0 only fills the place of a program name.
    std::vector<std::string> words{"program"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once words is complete, since growing it could move the strings.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    std::vector<option> table;
    std::string shorts = ":"; // a missing value answers ':' and nothing is printed
    for (std::size_t i = 0; i < options.size(); ++i) {
        const CommandOption& o = options[i];
        // This value ties getopt's answer to an entry, and byValue must compute it the same way:
        // an option at index 2 without a short letter answers 258.
        const int value = o.Short != 0 ? o.Short : LongOnly + static_cast<int>(i);
        table.push_back({o.Long, o.TakesValue ? required_argument : no_argument, nullptr, value});
        if (o.Short != 0) {
            shorts += o.Short;
            if (o.TakesValue) {
                shorts += ':';
            }
        }
    }
    table.push_back({nullptr, 0, nullptr, 0});
    const auto byValue = [&](int value) -> const CommandOption* {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if ((options[i].Short != 0 ? options[i].Short : LongOnly + static_cast<int>(i)) ==
                value) {
                return &options[i];
            }
        }
        return nullptr;
    };

    CommandLine line;
    opterr = 0;
    optind = 0; // starts getopt afresh, for each call
    const int argc = static_cast<int>(words.size());
    for (;;) {
        const int c = getopt_long(argc, argv.data(), shorts.c_str(), table.data(), nullptr);
        if (c == -1) {
            break;
        }
        const std::string typed = argv[static_cast<std::size_t>(optind) - 1];
        if (c == '?' || c == ':') {
            // optopt holds the value of a known option used wrongly, and 0 for a long name that is
            // unknown or ambiguous.
            const CommandOption* known = byValue(optopt);
            // An unknown short option inside a group leaves optind on the group, so the word
            // before it need not be what was typed; it names no option of ours.
            const bool isLong = typed.rfind("--", 0) == 0 && (known != nullptr || optopt == 0);
            if (!isLong) {
                const std::string name = std::string("-") + static_cast<char>(optopt);
                return c == ':' ? "option " + Quoted(name) + " needs a value"
                                : "unknown option " + Quoted(name) + "";
            }
            const std::vector<std::string> could = Candidates(typed, options);
            if (c == ':' && known != nullptr) {
                return "option " + Quoted(std::string("--") + known->Long) + " needs a value";
            }
            if (known != nullptr) {
                return "option " + Quoted(std::string("--") + known->Long) + " takes no value";
            }
            if (could.size() > 1) {
                std::string list;
                for (const std::string& name : could) {
                    list += (list.empty() ? "--" : ", --") + name;
                }
                return "option " + Quoted(typed.substr(0, typed.find('='))) +
                       " is ambiguous: " + list;
            }
            return "unknown option " + Quoted(typed.substr(0, typed.find('='))) + "";
        }
        const CommandOption* given = byValue(c);
        // optarg is null when no value was given, and a string must not be built from null.
        line.Options.push_back({given->Long, given->TakesValue && optarg ? optarg : ""});
    }
    // getopt_long has moved the operands behind the options by now, so they run from optind to the
    // end.
    for (int i = optind; i < argc; ++i) {
        line.Operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    return line;
}
