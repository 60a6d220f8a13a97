#pragma once
// The command-line conventions of the project's programs, on getopt_long: "--opt=value" and
// "--opt value", "-oFILE" and "-o FILE", "--" ending the options, unambiguous abbreviations of
// long options, and options and operands in any order (options keep their order among
// themselves).

#include <span>
#include <string>
#include <variant>
#include <vector>

struct CommandOption {
    const char* Long; // without the leading "--"
    char Short;       // 0 for none
    bool TakesValue;
};

struct GivenOption {
    std::string Long; // the option's full long name, however it was typed
    std::string Value;
};

struct CommandLine {
    std::vector<GivenOption> Options; // in the order given
    std::vector<std::string> Operands;
};

// Parses args (without the program name) against options. A malformed command line gives a
// one-line message without the program's name: an unknown option, an ambiguous abbreviation
// (naming what it could mean), a missing value, or a value given to an option that takes none.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args,
                                                        std::span<const CommandOption> options);
