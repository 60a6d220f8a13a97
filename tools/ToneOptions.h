#pragma once
// The command line of qmv-tone: each option maps to one property of TToneGen and is applied
// through its setter, in the order given. One table of options gives the parser its options,
// --help its lines and each option its effect.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "CommandLine.h"
#include "Tonegen.h"

// One option's effect on the tone. Returns an error message when the value turns out invalid
// only against the component's state (a note name whose octave run leaves the audible range).
using ToneSetting = std::function<std::optional<std::string>(TToneGen&)>;

struct ToneRequest {
    std::vector<ToneSetting> Settings;
    std::optional<std::string> OutputFile;
    bool Play = false;
    bool Loop = false;
    bool Envelope = false;
    bool Help = false;
    bool Version = false;
};

// One option of qmv-tone: how it is typed, how --help shows it and what it does.
struct ToneOption {
    CommandOption Command;
    const char* Argument; // the value as --help names it, "" for an option that takes none
    const char* Help;     // what --help says of it: one line or more, '\n' between them
    // Takes the option with value ("" for an option that takes none) into request. Returns a
    // message when value is malformed; prefix ("--name: ") begins every message.
    std::optional<std::string> (*Apply)(ToneRequest& request, const std::string& prefix,
                                        const std::string& value);
};

// Every option of qmv-tone, in the order that --help lists them.
std::span<const ToneOption> ToneOptionTable();

// The request that args (without the program name) describe, or a one-line message naming the
// option whose value is malformed, or what else is wrong with the command line. An output file
// "-" is standard output.
std::variant<ToneRequest, std::string> ParseToneArguments(const std::vector<std::string>& args);

// The text that --help prints.
std::string ToneUsage();

// A decimal whole number as a 16-bit property receives it: values beyond the 16-bit range are
// held at its nearer bound instead of wrapping. Nothing when text is not a whole number.
std::optional<std::int16_t> ParseProperty16(const std::string& text);
