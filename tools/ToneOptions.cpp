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

std::optional<TTGWave> ParseWave(std::string_view Text) {
    for (const WaveName& Entry : WaveNames) {
        if (Text == Entry.Name) {
            return Entry.Wave;
        }
    }
    return std::nullopt;
}

std::optional<float> ParseFactor(const std::string& Text) {
    float Value = 0.0f;
    std::string_view Digits = Text;
    if (!Digits.empty() && Digits.front() == '+') {
        Digits.remove_prefix(1);
        if (!Digits.empty() && Digits.front() == '-') {
            return std::nullopt;
        }
    }
    const char* End = Digits.data() + Digits.size();
    const auto [Stop, Error] = std::from_chars(Digits.data(), End, Value);
    if (Error != std::errc{} || Stop != End || !std::isfinite(Value)) {
        return std::nullopt;
    }
    return Value;
}

std::optional<TTGAMLevel> ParseLevel(const std::string& Text) {
    const std::optional<std::int16_t> Number = ParseProperty16(Text);
    if (!Number || *Number < 1 || *Number > TGAMLevelCount) {
        return std::nullopt;
    }
    return static_cast<TTGAMLevel>(*Number - 1);
}

std::vector<std::string> SplitFields(const std::string& Text) {
    std::vector<std::string> Fields;
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Colon = Text.find(':', Start);
        Fields.push_back(Text.substr(Start, Colon - Start));
        if (Colon == std::string::npos) {
            return Fields;
        }
        Start = Colon + 1;
    }
}

std::string Quoted(const std::string& Text) {
    return "'" + Text + "'";
}

// A setting that takes every value the parser lets through.
void Add(ToneRequest& Request, std::function<void(TToneGen&)> Apply) {
    Request.Settings.push_back([Apply = std::move(Apply)](TToneGen& Tone) {
        Apply(Tone);
        return std::optional<std::string>{};
    });
}

using Result = std::optional<std::string>;

std::string NotAWaveform(const std::string& Prefix, const std::string& Text) {
    return Prefix + Quoted(Text) + " is not a waveform (sine, square, triangle, sawtooth or noise)";
}

template <void (TToneGen::*Setter)(std::int16_t)>
Result TakeNumber(ToneRequest& Request, const std::string& Prefix, const std::string& Value) {
    const std::optional<std::int16_t> Number = ParseProperty16(Value);
    if (!Number) {
        return Prefix + Quoted(Value) + " is not a whole number";
    }
    Add(Request, [N = *Number](TToneGen& Tone) { (Tone.*Setter)(N); });
    return std::nullopt;
}

Result TakeOutput(ToneRequest& Request, const std::string&, const std::string& Value) {
    Request.OutputFile = Value;
    return std::nullopt;
}

Result TakePlay(ToneRequest& Request, const std::string&, const std::string&) {
    Request.Play = true;
    return std::nullopt;
}

Result TakeLoop(ToneRequest& Request, const std::string&, const std::string&) {
    Request.Loop = true;
    Add(Request, [](TToneGen& Tone) { Tone.SetLoop(tgTrue); });
    return std::nullopt;
}

Result TakeWaveform(ToneRequest& Request, const std::string& Prefix, const std::string& Value) {
    const std::optional<TTGWave> Wave = ParseWave(Value);
    if (!Wave) {
        return NotAWaveform(Prefix, Value);
    }
    Add(Request, [W = *Wave](TToneGen& Tone) { Tone.SetWaveform(W); });
    return std::nullopt;
}

Result TakeResolution(ToneRequest& Request, const std::string& Prefix, const std::string& Value) {
    if (Value != "16" && Value != "8") {
        return Prefix + Quoted(Value) + " is not a resolution (16 or 8)";
    }
    const TTGResolution Bits = Value == "16" ? tg16Bit : tg8Bit;
    Add(Request, [Bits](TToneGen& Tone) { Tone.SetResolution(Bits); });
    return std::nullopt;
}

Result TakeQuality(ToneRequest& Request, const std::string& Prefix, const std::string& Value) {
    if (Value != "hi" && Value != "lo") {
        return Prefix + Quoted(Value) + " is not a quality (hi or lo)";
    }
    const TTGQuality Rate = Value == "hi" ? tgHiQ : tgLoQ;
    Add(Request, [Rate](TToneGen& Tone) { Tone.SetQuality(Rate); });
    return std::nullopt;
}

Result TakeStereo(ToneRequest& Request, const std::string&, const std::string&) {
    Add(Request, [](TToneGen& Tone) { Tone.SetStereo(tgTrue); });
    return std::nullopt;
}

Result TakeEnvelope(ToneRequest& Request, const std::string&, const std::string&) {
    Request.Envelope = true;
    return std::nullopt;
}

Result TakeLevel(ToneRequest& Request, const std::string& Prefix, const std::string& Value) {
    const std::vector<std::string> Fields = SplitFields(Value);
    if (Fields.size() != 4) {
        return Prefix + Quoted(Value) + " is not N:AMPLITUDE:WAVEFORM:FREQUENCY";
    }
    const std::optional<TTGAMLevel> Level = ParseLevel(Fields[0]);
    if (!Level) {
        return Prefix + "level " + Quoted(Fields[0]) + " is not a level from 1 to 8";
    }
    const std::optional<std::int16_t> Amplitude = ParseProperty16(Fields[1]);
    if (!Amplitude) {
        return Prefix + "amplitude " + Quoted(Fields[1]) + " is not a whole number";
    }
    const std::optional<TTGWave> Wave = ParseWave(Fields[2]);
    if (!Wave) {
        return NotAWaveform(Prefix, Fields[2]);
    }
    const std::optional<float> Frequency = ParseFactor(Fields[3]);
    if (!Frequency) {
        return Prefix + "frequency " + Quoted(Fields[3]) + " is not a finite number";
    }
    Add(Request, [L = *Level, A = *Amplitude, W = *Wave, F = *Frequency](TToneGen& Tone) {
        Tone.SetAMLevel(L);
        Tone.SetAMAmplitude(A);
        Tone.SetAMWaveform(W);
        Tone.SetAMFrequency(F);
    });
    return std::nullopt;
}

Result TakeMultiplier(ToneRequest& Request, const std::string& Prefix, const std::string& Value) {
    if (Value != "on" && Value != "off") {
        return Prefix + Quoted(Value) + " is not on or off";
    }
    const TTGBool On = Value == "on" ? tgTrue : tgFalse;
    Add(Request, [On](TToneGen& Tone) { Tone.SetAMMultiplier(On); });
    return std::nullopt;
}

Result TakeNote(ToneRequest& Request, const std::string& Prefix, const std::string& Value) {
    Request.Settings.push_back([Prefix, Value](TToneGen& Tone) -> Result {
        if (Tone.SetNote(Value) == 0) {
            return Prefix + Quoted(Value) + " is not a valid note name";
        }
        return std::nullopt;
    });
    return std::nullopt;
}

Result TakeLevelNote(ToneRequest& Request, const std::string& Prefix, const std::string& Value) {
    const std::size_t Colon = Value.find(':');
    if (Colon == std::string::npos) {
        return Prefix + Quoted(Value) + " is not N:NAME";
    }
    const std::string LevelText = Value.substr(0, Colon);
    const std::string Name = Value.substr(Colon + 1);
    const std::optional<TTGAMLevel> Level = ParseLevel(LevelText);
    if (!Level) {
        return Prefix + "level " + Quoted(LevelText) + " is not a level from 1 to 8";
    }
    Request.Settings.push_back([Prefix, L = *Level, Name](TToneGen& Tone) -> Result {
        if (Tone.SetAMNote(L, Name) == 0.0f) {
            return Prefix + Quoted(Name) + " is not a valid note name";
        }
        return std::nullopt;
    });
    return std::nullopt;
}

Result TakeHelp(ToneRequest& Request, const std::string&, const std::string&) {
    Request.Help = true;
    return std::nullopt;
}

Result TakeVersion(ToneRequest& Request, const std::string&, const std::string&) {
    Request.Version = true;
    return std::nullopt;
}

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

std::optional<std::int16_t> ParseProperty16(const std::string& Text) {
    std::string_view Digits = Text;
    bool Negative = false;
    if (!Digits.empty() && (Digits.front() == '+' || Digits.front() == '-')) {
        Negative = Digits.front() == '-';
        Digits.remove_prefix(1);
    }
    if (Digits.empty()) {
        return std::nullopt;
    }
    // Accumulate with a ceiling well beyond 16 bits, so that any run of digits stays in range.
    constexpr std::int64_t Ceiling = std::int64_t{1} << 40;
    std::int64_t Magnitude = 0;
    for (const char c : Digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        Magnitude = std::min(Ceiling, Magnitude * 10 + (c - '0'));
    }
    const std::int64_t Wide = Negative ? -Magnitude : Magnitude;
    constexpr std::int64_t Lowest = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t Highest = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(std::clamp(Wide, Lowest, Highest));
}

std::span<const ToneOption> ToneOptionTable() {
    return ToneOptions;
}

std::variant<ToneRequest, std::string> ParseToneArguments(const std::vector<std::string>& Args) {
    std::vector<CommandOption> Commands;
    for (const ToneOption& Option : ToneOptions) {
        Commands.push_back(Option.Command);
    }
    std::variant<CommandLine, std::string> Parsed = ParseCommandLine(Args, Commands);
    if (std::string* Error = std::get_if<std::string>(&Parsed)) {
        return std::move(*Error);
    }
    const CommandLine& Line = std::get<CommandLine>(Parsed);
    ToneRequest Request;
    for (const GivenOption& Given : Line.Options) {
        const auto Option =
            std::find_if(std::begin(ToneOptions), std::end(ToneOptions),
                         [&](const ToneOption& Entry) { return Given.Long == Entry.Command.Long; });
        if (Result Error = Option->Apply(Request, "--" + Given.Long + ": ", Given.Value)) {
            return std::move(*Error);
        }
        // Help and the version answer whatever follows them.
        if (Request.Help || Request.Version) {
            return Request;
        }
    }
    if (!Line.Operands.empty()) {
        return "unexpected argument " + Quoted(Line.Operands.front()) +
               " (qmv-tone takes options only)";
    }
    return Request;
}
