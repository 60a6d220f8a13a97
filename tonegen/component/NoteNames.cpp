#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "AsciiCase.h"
#include "StrToInt.h"
#include "ToneLimits.h"
#include "Tonegen.h"

namespace {

constexpr std::int32_t LowestOctave = 0;
constexpr std::int32_t HighestOctave = 9;
constexpr std::int32_t HighestNoteNumber = 121;
// Note number of A in octave 4, 440 Hz.
constexpr std::int32_t ConcertA = 48;

bool IsBlank(char C) {
    return static_cast<unsigned char>(C) <= 32;
}

std::string Normalise(const std::string& Note) {
    std::size_t First = 0;
    std::size_t End = Note.size();
    while (First < End && IsBlank(Note[First])) {
        ++First;
    }
    while (End > First && IsBlank(Note[End - 1])) {
        --End;
    }
    std::string Text = Note.substr(First, End - First);
    for (char& C : Text) {
        C = platform::AsciiUpper(C);
    }
    return Text;
}

// Semitone of a letter within an octave that runs from A to G#, or nothing.
std::optional<std::int32_t> LetterSemitone(char C) {
    switch (C) {
    case 'A':
        return 0;
    case 'B':
        return 2;
    case 'C':
        return 3;
    case 'D':
        return 5;
    case 'E':
        return 7;
    case 'F':
        return 8;
    case 'G':
        return 10;
    default:
        return std::nullopt;
    }
}

// Note number of a name in letter form, with Octave updated to the octave in effect. Wide, as
// the octave handed in by a caller is not bounded.
std::optional<std::int64_t> ParseLetterForm(std::string_view Text, std::int32_t& Octave) {
    std::size_t I = 0;
    if (I < Text.size() && Text[I] == 'O') {
        ++I;
        if (I >= Text.size() || Text[I] < '0' || Text[I] > '9') {
            return std::nullopt;
        }
        Octave = Text[I] - '0';
        ++I;
    } else {
        while (I < Text.size() && (Text[I] == '<' || Text[I] == '>')) {
            if (Text[I] == '<' && Octave > LowestOctave) {
                --Octave;
            } else if (Text[I] == '>' && Octave < HighestOctave) {
                ++Octave;
            }
            ++I;
        }
    }
    if (I >= Text.size()) {
        return std::nullopt;
    }
    const char Letter = Text[I];
    const std::optional<std::int32_t> Base = LetterSemitone(Letter);
    if (!Base) {
        return std::nullopt;
    }
    std::int32_t Semitone = *Base;
    ++I;
    if (I < Text.size()) {
        const char Accidental = Text[I];
        if (Accidental == '+' || Accidental == '#') {
            if (Letter == 'B' || Letter == 'E') {
                return std::nullopt;
            }
            ++Semitone;
            ++I;
        } else if (Accidental == '-') {
            if (Letter == 'C' || Letter == 'F') {
                return std::nullopt;
            }
            if (Letter == 'A') {
                // A flat is the G sharp at the top of the octave below.
                if (Octave <= LowestOctave) {
                    return std::nullopt;
                }
                --Octave;
                Semitone = 11;
            } else {
                --Semitone;
            }
            ++I;
        }
    }
    if (I != Text.size()) {
        return std::nullopt;
    }
    return Semitone + std::int64_t{12} * Octave;
}

} // namespace

std::int32_t NoteToFrequency(const std::string& Note, std::int32_t& Octave) {
    const std::string Text = Normalise(Note);
    std::int32_t NewOctave = Octave;
    std::optional<std::int64_t> Number;
    if (!Text.empty() && Text.front() == 'N') {
        const std::optional<std::int32_t> Given =
            platform::TryStrToInt(std::string_view(Text).substr(1));
        if (Given) {
            Number = *Given;
        }
    } else {
        Number = ParseLetterForm(Text, NewOctave);
    }
    // Both forms share the note numbers 0..121. A letter name reaches beyond them only from an
    // octave handed in outside 0..9, and such a note is as invalid as N122.
    if (!Number || *Number < 0 || *Number > HighestNoteNumber) {
        return 0;
    }
    const double Exact = 440.0 * std::exp2(static_cast<double>(*Number - ConcertA) / 12.0);
    const auto Frequency = static_cast<std::int32_t>(Exact + 0.5);
    if (Frequency < tonegen::MinFrequency || Frequency > tonegen::MaxFrequency) {
        return 0;
    }
    Octave = NewOctave;
    return Frequency;
}

std::int32_t TToneGen::SetNote(const std::string& Note) {
    std::int32_t Octave = FOctave;
    const std::int32_t Frequency = NoteToFrequency(Note, Octave);
    if (Frequency <= 0) {
        return 0;
    }
    SetFrequency(static_cast<std::int16_t>(Frequency));
    FOctave = Octave;
    FWaveChanged = tgTrue;
    return Frequency;
}

float TToneGen::SetAMNote(TTGAMLevel Level, const std::string& Note) {
    if (Level > tgAMLevel8) {
        return 0.0f;
    }
    std::int32_t Octave = FAMOctaves[Level];
    const std::int32_t Frequency = NoteToFrequency(Note, Octave);
    if (Frequency <= 0) {
        return 0.0f;
    }
    auto Value = static_cast<float>(Frequency);
    if (FAMUseMultiplier != tgFalse) {
        Value = Value / static_cast<float>(FFrequency);
    }
    FAMFrequencies[Level] = Value;
    FAMOctaves[Level] = Octave;
    FWaveChanged = tgTrue;
    return Value;
}
