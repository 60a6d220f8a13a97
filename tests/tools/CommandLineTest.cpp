/*
 * Feeds word lists to ParseCommandLine and compares the outcome, flattened to one string, with the
 * expected text. A success becomes the options in the order given, a bar and the operands; a
 * failure becomes its message, so one table covers both. The options are chosen so that their
 * abbreviations collide.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

// The fields are the long name, the letter (0 for none) and whether a value follows. level is also
// the start of level-note, so the exact name has to win, while --lev fits two options and --le
// fits three.
constexpr CommandOption Options[] = {
    {"output", 'o', true}, {"level", 0, true},   {"level-note", 0, true},
    {"left", 0, true},     {"play", 'p', false}, {"verbose", 'v', false},
};

// The options as "name=value" words, then the operands, or the error.
std::string Parsed(const std::vector<std::string>& args) {
    const auto result = ParseCommandLine(args, Options);
    if (const std::string* error = std::get_if<std::string>(&result)) {
        return "error: " + *error;
    }
    std::string out;
    for (const GivenOption& option : std::get<CommandLine>(result).Options) {
        out += option.Long + "=" + option.Value + " ";
    }
    out += "|";
    for (const std::string& operand : std::get<CommandLine>(result).Operands) {
        out += " " + operand;
    }
    return out;
}

} // namespace

TEST(CommandLine, ParsesTheUsualSpellings) {
    // An option that needs a value takes the next word even if it looks like an option: -o --play
    // sets output to --play. In -pv each letter is an option, a lone - is an operand, and so is
    // everything after --.
    const struct {
        std::vector<std::string> Args;
        std::string Expected;
    } cases[] = {
        {{}, "|"},
        {{"-o", "a.wav", "song"}, "output=a.wav | song"},
        {{"-oa.wav"}, "output=a.wav |"},
        {{"--output=a.wav"}, "output=a.wav |"},
        {{"--output", "-"}, "output=- |"},
        {{"--out=-v"}, "output=-v |"},
        {{"-o", "--play"}, "output=--play |"},
        {{"--level", "1", "--level-note", "2"}, "level=1 level-note=2 |"},
        {{"--level-n=2"}, "level-note=2 |"},
        {{"--p", "-pv", "-"}, "play= play= verbose= | -"},
        {{"song", "--play", "more"}, "play= | song more"},
        {{"--", "-o", "--play"}, "| -o --play"},
        {{"--output="}, "output= |"},
        {{"--lev", "1"}, "error: option '--lev' is ambiguous: --level, --level-note"},
        {{"--le=1"}, "error: option '--le' is ambiguous: --level, --level-note, --left"},
        {{"--play=1"}, "error: option '--play' takes no value"},
        {{"--pl=1"}, "error: option '--play' takes no value"},
        {{"--output"}, "error: option '--output' needs a value"},
        {{"--outp"}, "error: option '--output' needs a value"},
        {{"-o"}, "error: option '-o' needs a value"},
        {{"--bogus=3"}, "error: unknown option '--bogus'"},
        {{"-x"}, "error: unknown option '-x'"},
        {{"--play", "-px"}, "error: unknown option '-x'"},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& arg : c.Args) {
            name += arg + " ";
        }
        EXPECT_EQ(Parsed(c.Args), c.Expected) << name;
    }
}
