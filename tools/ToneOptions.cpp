#include "ToneOptions.h"

#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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

using Setter16 = void (TToneGen::*)(std::int16_t);

struct NumberOption {
    const char* Name;
    Setter16 Setter;
};

constexpr NumberOption NumberOptions[] = {{"--frequency", &TToneGen::SetFrequency},
                                          {"--duration", &TToneGen::SetDuration},
                                          {"--attack", &TToneGen::SetAttack},
                                          {"--hold", &TToneGen::SetHold},
                                          {"--decay", &TToneGen::SetDecay},
                                          {"--sustain", &TToneGen::SetSustain},
                                          {"--release", &TToneGen::SetRelease},
                                          {"--left-volume", &TToneGen::SetLeftVolume},
                                          {"--right-volume", &TToneGen::SetRightVolume}};

// Every option, for the command-line parser; the value options are those of TakeValueOption.
constexpr CommandOption ToneOptions[] = {
    {"output", 'o', true},    {"play", 0, false},        {"loop", 0, false},
    {"adsr", 0, false},       {"stereo", 0, false},      {"frequency", 0, true},
    {"duration", 0, true},    {"attack", 0, true},       {"hold", 0, true},
    {"decay", 0, true},       {"sustain", 0, true},      {"release", 0, true},
    {"left-volume", 0, true}, {"right-volume", 0, true}, {"waveform", 0, true},
    {"resolution", 0, true},  {"quality", 0, true},      {"level", 0, true},
    {"multiplier", 0, true},  {"note", 0, true},         {"level-note", 0, true},
    {"help", 'h', false},     {"version", 0, false},
};

// Error message for Option with Value, or nothing when it was taken into Request.
std::optional<std::string> TakeValueOption(const std::string& Option, const std::string& Value,
                                           ToneRequest& Request) {
    const std::string Prefix = Option + ": ";
    for (const NumberOption& Entry : NumberOptions) {
        if (Option == Entry.Name) {
            const std::optional<std::int16_t> Number = ParseProperty16(Value);
            if (!Number) {
                return Prefix + Quoted(Value) + " is not a whole number";
            }
            const Setter16 Setter = Entry.Setter;
            Add(Request, [Setter, N = *Number](TToneGen& Tone) { (Tone.*Setter)(N); });
            return std::nullopt;
        }
    }
    if (Option == "--output") {
        Request.OutputFile = Value;
    } else if (Option == "--waveform") {
        const std::optional<TTGWave> Wave = ParseWave(Value);
        if (!Wave) {
            return Prefix + Quoted(Value) +
                   " is not a waveform (sine, square, triangle, sawtooth or noise)";
        }
        Add(Request, [W = *Wave](TToneGen& Tone) { Tone.SetWaveform(W); });
    } else if (Option == "--resolution") {
        if (Value != "16" && Value != "8") {
            return Prefix + Quoted(Value) + " is not a resolution (16 or 8)";
        }
        const TTGResolution Bits = Value == "16" ? tg16Bit : tg8Bit;
        Add(Request, [Bits](TToneGen& Tone) { Tone.SetResolution(Bits); });
    } else if (Option == "--quality") {
        if (Value != "hi" && Value != "lo") {
            return Prefix + Quoted(Value) + " is not a quality (hi or lo)";
        }
        const TTGQuality Rate = Value == "hi" ? tgHiQ : tgLoQ;
        Add(Request, [Rate](TToneGen& Tone) { Tone.SetQuality(Rate); });
    } else if (Option == "--multiplier") {
        if (Value != "on" && Value != "off") {
            return Prefix + Quoted(Value) + " is not on or off";
        }
        const TTGBool On = Value == "on" ? tgTrue : tgFalse;
        Add(Request, [On](TToneGen& Tone) { Tone.SetAMMultiplier(On); });
    } else if (Option == "--level") {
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
            return Prefix + Quoted(Fields[2]) +
                   " is not a waveform (sine, square, triangle, sawtooth or noise)";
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
    } else if (Option == "--note") {
        Request.Settings.push_back([Prefix, Value](TToneGen& Tone) -> std::optional<std::string> {
            if (Tone.SetNote(Value) == 0) {
                return Prefix + Quoted(Value) + " is not a valid note name";
            }
            return std::nullopt;
        });
    } else if (Option == "--level-note") {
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
        Request.Settings.push_back(
            [Prefix, L = *Level, Name](TToneGen& Tone) -> std::optional<std::string> {
                if (Tone.SetAMNote(L, Name) == 0.0f) {
                    return Prefix + Quoted(Name) + " is not a valid note name";
                }
                return std::nullopt;
            });
    }
    return std::nullopt;
}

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

std::variant<ToneRequest, std::string> ParseToneArguments(const std::vector<std::string>& Args) {
    std::variant<CommandLine, std::string> Parsed = ParseCommandLine(Args, ToneOptions);
    if (std::string* Error = std::get_if<std::string>(&Parsed)) {
        return std::move(*Error);
    }
    const CommandLine& Line = std::get<CommandLine>(Parsed);
    ToneRequest Request;
    for (const GivenOption& Given : Line.Options) {
        const std::string& Option = Given.Long;
        if (Option == "help") {
            Request.Help = true;
            return Request;
        }
        if (Option == "version") {
            Request.Version = true;
            return Request;
        }
        if (Option == "play") {
            Request.Play = true;
        } else if (Option == "adsr") {
            Request.Envelope = true;
        } else if (Option == "stereo") {
            Add(Request, [](TToneGen& Tone) { Tone.SetStereo(tgTrue); });
        } else if (Option == "loop") {
            Request.Loop = true;
            Add(Request, [](TToneGen& Tone) { Tone.SetLoop(tgTrue); });
        } else if (std::optional<std::string> Error =
                       TakeValueOption("--" + Option, Given.Value, Request)) {
            return std::move(*Error);
        }
    }
    if (!Line.Operands.empty()) {
        return "unexpected argument " + Quoted(Line.Operands.front()) +
               " (qmv-tone takes options only)";
    }
    return Request;
}
