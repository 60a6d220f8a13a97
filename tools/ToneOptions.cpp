/*
 * Turns the arguments of the tone tool into a ToneRequest, or into a message where they are wrong.
 * One table drives it: each row joins the syntax that ParseCommandLine needs, the help text and
 * the function that takes the option. Those functions check the text and either set a flag in the
 * request or append a function to request.Settings. No TToneGen exists during the parse; the
 * settings are applied to one later, in the order of the command line. Note names are therefore
 * judged only when their setting runs, and a setting can return a message too.
 */
#include "ToneOptions.h"

#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

struct WaveName {
    const char* Name;
    TTGWave Wave;
};

constexpr WaveName WaveNames[] = {{"sine", tgSine},
                                  {"square", tgSquare},
                                  {"triangle", tgTriangle},
                                  {"sawtooth", tgSawtooth},
                                  {"noise", tgNoise}};

// The match is exact, case included: "sine" is found, "Sine" is not.
std::optional<TTGWave> ParseWave(std::string_view text) {
    for (const WaveName& entry : WaveNames) {
        if (text == entry.Name) {
            return entry.Wave;
        }
    }
    return std::nullopt;
}

std::optional<float> ParseFactor(const std::string& text) {
    float value = 0.0f;
    std::string_view digits = text;
    // from_chars does not accept a leading plus, so it is removed first. Without the second test
    // "+-2" would then be read as -2.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            return std::nullopt;
        }
    }
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // The whole text must be used up, so "1.5x" fails. from_chars also reads "inf" and "nan",
    // which the last test refuses.
    if (error != std::errc{} || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Levels count from 1 on the command line and from 0 in the enum, so "1" gives value 0. Numbers
// too large for 16 bits arrive clamped to 32767 and are still refused by the upper limit.
std::optional<TTGAMLevel> ParseLevel(const std::string& text) {
    const std::optional<std::int16_t> number = ParseProperty16(text);
    if (!number || *number < 1 || *number > TGAMLevelCount) {
        return std::nullopt;
    }
    return static_cast<TTGAMLevel>(*number - 1);
}

// Empty fields are kept, so the count is always one more than the number of colons: "1::sine"
// gives "1", "" and "sine", and an empty text gives one empty field.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        // Behind the last colon, colon is npos and the length becomes larger than what is left;
        // substr cuts it to the rest of the text.
        fields.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// A setting that takes every value the parser lets through.
void Add(ToneRequest& request, std::function<void(TToneGen&)> apply) {
    // Settings holds functions that may return a message, while most setters cannot fail. The
    // wrapper calls apply and returns an empty result, which means success.
    request.Settings.push_back([apply = std::move(apply)](TToneGen& tone) {
        apply(tone);
        return std::optional<std::string>{};
    });
}

using Result = std::optional<std::string>;

std::string NotAWaveform(const std::string& prefix, const std::string& text) {
    return prefix + Quoted(text) + " is not a waveform (sine, square, triangle, sawtooth or noise)";
}

// The setter is a template argument, so each use in the table is an ordinary function with the
// same signature as the other Take functions. The range is not checked here: ParseProperty16
// clamps to 16 bits, so "99999" reaches the setter as 32767.
template <void (TToneGen::*Setter)(std::int16_t)>
Result TakeNumber(ToneRequest& request, const std::string& prefix, const std::string& value) {
    const std::optional<std::int16_t> number = ParseProperty16(value);
    if (!number) {
        return prefix + Quoted(value) + " is not a whole number";
    }
    Add(request, [n = *number](TToneGen& tone) { (tone.*Setter)(n); });
    return std::nullopt;
}

Result TakeOutput(ToneRequest& request, const std::string&, const std::string& value) {
    request.OutputFile = value;
    return std::nullopt;
}

Result TakePlay(ToneRequest& request, const std::string&, const std::string&) {
    request.Play = true;
    return std::nullopt;
}

// The loop is recorded twice: in the request, where it can be read without a tone, and as a
// setting for the tone itself.
Result TakeLoop(ToneRequest& request, const std::string&, const std::string&) {
    request.Loop = true;
    Add(request, [](TToneGen& tone) { tone.SetLoop(tgTrue); });
    return std::nullopt;
}

Result TakeWaveform(ToneRequest& request, const std::string& prefix, const std::string& value) {
    const std::optional<TTGWave> wave = ParseWave(value);
    if (!wave) {
        return NotAWaveform(prefix, value);
    }
    Add(request, [w = *wave](TToneGen& tone) { tone.SetWaveform(w); });
    return std::nullopt;
}

Result TakeResolution(ToneRequest& request, const std::string& prefix, const std::string& value) {
    // The text is compared, not a number, so "016" and "+8" are refused.
    if (value != "16" && value != "8") {
        return prefix + Quoted(value) + " is not a resolution (16 or 8)";
    }
    const TTGResolution bits = value == "16" ? tg16Bit : tg8Bit;
    Add(request, [bits](TToneGen& tone) { tone.SetResolution(bits); });
    return std::nullopt;
}

Result TakeQuality(ToneRequest& request, const std::string& prefix, const std::string& value) {
    if (value != "hi" && value != "lo") {
        return prefix + Quoted(value) + " is not a quality (hi or lo)";
    }
    const TTGQuality rate = value == "hi" ? tgHiQ : tgLoQ;
    Add(request, [rate](TToneGen& tone) { tone.SetQuality(rate); });
    return std::nullopt;
}

Result TakeStereo(ToneRequest& request, const std::string&, const std::string&) {
    Add(request, [](TToneGen& tone) { tone.SetStereo(tgTrue); });
    return std::nullopt;
}

// Only the flag is set. The envelope's own options queue their settings whether or not this one is
// given, before or after it.
Result TakeEnvelope(ToneRequest& request, const std::string&, const std::string&) {
    request.Envelope = true;
    return std::nullopt;
}

// All four fields are checked before anything is queued, so a bad field leaves no partial setting
// behind. "2:50:square:1.5" queues level value 1, amplitude 50, the square wave and frequency 1.5.
Result TakeLevel(ToneRequest& request, const std::string& prefix, const std::string& value) {
    const std::vector<std::string> fields = SplitFields(value);
    if (fields.size() != 4) {
        return prefix + Quoted(value) + " is not N:AMPLITUDE:WAVEFORM:FREQUENCY";
    }
    const std::optional<TTGAMLevel> level = ParseLevel(fields[0]);
    if (!level) {
        return prefix + "level " + Quoted(fields[0]) + " is not a level from 1 to 8";
    }
    const std::optional<std::int16_t> amplitude = ParseProperty16(fields[1]);
    if (!amplitude) {
        return prefix + "amplitude " + Quoted(fields[1]) + " is not a whole number";
    }
    const std::optional<TTGWave> wave = ParseWave(fields[2]);
    if (!wave) {
        return NotAWaveform(prefix, fields[2]);
    }
    const std::optional<float> frequency = ParseFactor(fields[3]);
    if (!frequency) {
        return prefix + "frequency " + Quoted(fields[3]) + " is not a finite number";
    }
    // The three calls after SetAMLevel do not say which level they mean, so it has to come first.
    // Keeping the four in one setting prevents another option's setting from coming between them.
    Add(request, [l = *level, a = *amplitude, w = *wave, f = *frequency](TToneGen& tone) {
        tone.SetAMLevel(l);
        tone.SetAMAmplitude(a);
        tone.SetAMWaveform(w);
        tone.SetAMFrequency(f);
    });
    return std::nullopt;
}

Result TakeMultiplier(ToneRequest& request, const std::string& prefix, const std::string& value) {
    if (value != "on" && value != "off") {
        return prefix + Quoted(value) + " is not on or off";
    }
    const TTGBool on = value == "on" ? tgTrue : tgFalse;
    Add(request, [on](TToneGen& tone) { tone.SetAMMultiplier(on); });
    return std::nullopt;
}

Result TakeNote(ToneRequest& request, const std::string& prefix, const std::string& value) {
    // This goes into Settings directly because it can fail: SetNote returns 0 for a name it does
    // not accept. The prefix and value are captured by copy, since the prefix is a temporary of
    // ParseToneArguments that is gone when the setting runs.
    request.Settings.push_back([prefix, value](TToneGen& tone) -> Result {
        if (tone.SetNote(value) == 0) {
            return prefix + Quoted(value) + " is not a valid note name";
        }
        return std::nullopt;
    });
    return std::nullopt;
}

Result TakeLevelNote(ToneRequest& request, const std::string& prefix, const std::string& value) {
    // Only the first colon separates, so any further one becomes part of the name and is left to
    // SetAMNote to judge. The level is checked at once, the name when the setting runs.
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) {
        return prefix + Quoted(value) + " is not N:NAME";
    }
    const std::string levelText = value.substr(0, colon);
    const std::string name = value.substr(colon + 1);
    const std::optional<TTGAMLevel> level = ParseLevel(levelText);
    if (!level) {
        return prefix + "level " + Quoted(levelText) + " is not a level from 1 to 8";
    }
    request.Settings.push_back([prefix, l = *level, name](TToneGen& tone) -> Result {
        if (tone.SetAMNote(l, name) == 0.0f) {
            return prefix + Quoted(name) + " is not a valid note name";
        }
        return std::nullopt;
    });
    return std::nullopt;
}

Result TakeHelp(ToneRequest& request, const std::string&, const std::string&) {
    request.Help = true;
    return std::nullopt;
}

Result TakeVersion(ToneRequest& request, const std::string&, const std::string&) {
    request.Version = true;
    return std::nullopt;
}

// A row gives the syntax, the name of the value (empty for a switch), the help text, in which a
// line break starts a new line, and the function that takes the option. The parser's list and the
// lookup are both built on this table, so a new option needs only a row here.
constexpr ToneOption ToneOptions[] = {
    {{"output", 'o', true},
     "FILE",
     "write the WAV image to FILE (- for standard output)",
     TakeOutput},
    {{"play", 0, false}, "", "play the tone and wait until it has sounded", TakePlay},
    {{"loop", 0, false}, "", "repeat the tone; with --play, until Ctrl+C", TakeLoop},
    {{"frequency", 0, true},
     "HZ",
     "main frequency, 20..20000 (default 440)",
     TakeNumber<&TToneGen::SetFrequency>},
    {{"duration", 0, true},
     "MS",
     "length in milliseconds, 10..32767 (default 100)",
     TakeNumber<&TToneGen::SetDuration>},
    {{"waveform", 0, true},
     "WAVE",
     "sine, square, triangle, sawtooth or noise (default sine)",
     TakeWaveform},
    {{"resolution", 0, true}, "16|8", "bits per sample (default 16)", TakeResolution},
    {{"quality", 0, true}, "hi|lo", "96000 or 44100 samples per second (default hi)", TakeQuality},
    {{"stereo", 0, false}, "", "two channels (default one)", TakeStereo},
    {{"adsr", 0, false}, "", "shape the tone with the envelope below", TakeEnvelope},
    {{"attack", 0, true},
     "PERCENT",
     "envelope attack, 0..100 (default 10)",
     TakeNumber<&TToneGen::SetAttack>},
    {{"hold", 0, true},
     "PERCENT",
     "envelope hold, 0..100 (default 5)",
     TakeNumber<&TToneGen::SetHold>},
    {{"decay", 0, true},
     "PERCENT",
     "envelope decay, 0..100 (default 20)",
     TakeNumber<&TToneGen::SetDecay>},
    {{"sustain", 0, true},
     "PERCENT",
     "envelope sustain level, 0..100 (default 50)",
     TakeNumber<&TToneGen::SetSustain>},
    {{"release", 0, true},
     "PERCENT",
     "envelope release, 0..100 (default 30)",
     TakeNumber<&TToneGen::SetRelease>},
    {{"level", 0, true},
     "N:AMP:WAVE:FREQ",
     "AM level N, 1..8: amplitude 0..100 (default 0), waveform\n"
     "(default sine), frequency in Hz or factor of --frequency\n"
     "(defaults 0.5, 1.0, 1.5 ... 4.0 for levels 1..8)",
     TakeLevel},
    {{"multiplier", 0, true},
     "on|off",
     "level frequencies are factors of --frequency (on, the\n"
     "default) or Hz (off)",
     TakeMultiplier},
    {{"note", 0, true},
     "NAME",
     "main frequency by note name: an optional octave part\n"
     "(O0..O9, or a run of < and >), A..G, optional #, + or -;\n"
     "or N0..N121 (N48 is 440 Hz); octave 4 to begin with",
     TakeNote},
    {{"level-note", 0, true},
     "N:NAME",
     "frequency of AM level N, 1..8, by note name",
     TakeLevelNote},
    {{"left-volume", 0, true},
     "PERCENT",
     "left device volume, 0..100 (default 100)",
     TakeNumber<&TToneGen::SetLeftVolume>},
    {{"right-volume", 0, true},
     "PERCENT",
     "right device volume, 0..100 (default 100)",
     TakeNumber<&TToneGen::SetRightVolume>},
    {{"help", 'h', false}, "", "show this help", TakeHelp},
    {{"version", 0, false}, "", "show the version", TakeVersion},
};

} // namespace

// Reads an optional sign and decimal digits, and clamps instead of failing: "-40000" gives -32768
// and "+12" gives 12. Empty text, a sign alone or any other character gives none.
std::optional<std::int16_t> ParseProperty16(const std::string& text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    // Accumulate with a ceiling well beyond 16 bits, so that any run of digits stays in range.
    constexpr std::int64_t ceiling = std::int64_t{1} << 40;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // The cap is applied after each digit, so no step exceeds ten times the ceiling plus nine.
        // Cutting there loses nothing, because such a number is clamped to 16 bits in the end.
        magnitude = std::min(ceiling, magnitude * 10 + (c - '0'));
    }
    // The sign is applied in 64 bits before the clamp, because the magnitude of -32768 does not
    // fit in 16 bits.
    const std::int64_t wide = negative ? -magnitude : magnitude;
    constexpr std::int64_t lowest = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::clamp(wide, lowest, highest));
}

// The span refers to a static table, so it stays valid as long as the program runs.
std::span<const ToneOption> ToneOptionTable() {
    return ToneOptions;
}

// Applies the options in the order given and stops at the first error. A repeated option queues
// its setting again, so the later value is applied last.
std::variant<ToneRequest, std::string> ParseToneArguments(const std::vector<std::string>& args) {
    std::vector<CommandOption> commands;
    for (const ToneOption& option : ToneOptions) {
        commands.push_back(option.Command);
    }
    std::variant<CommandLine, std::string> parsed = ParseCommandLine(args, commands);
    if (std::string* error = std::get_if<std::string>(&parsed)) {
        return std::move(*error);
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    ToneRequest request;
    for (const GivenOption& given : line.Options) {
        // The result is used without a test for the end of the table. This relies on given.Long
        // being the full name of one of the commands passed to ParseCommandLine, all of which come
        // from this table.
        const auto option =
            std::find_if(std::begin(ToneOptions), std::end(ToneOptions),
                         [&](const ToneOption& entry) { return given.Long == entry.Command.Long; });
        if (Result error = option->Apply(request, "--" + given.Long + ": ", given.Value)) {
            return std::move(*error);
        }
        // Help and the version answer whatever follows them.
        if (request.Help || request.Version) {
            return request;
        }
    }
    // Operands are looked at last, so a bad option is reported before a stray argument, and --help
    // answers even when there is one.
    if (!line.Operands.empty()) {
        return "unexpected argument " + Quoted(line.Operands.front()) +
               " (qmv-tone takes options only)";
    }
    return request;
}
