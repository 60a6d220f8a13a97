// Note names with any octave handed in: the result is 0 or a note's frequency within 20..20000,
// an invalid name leaves the octave alone, a valid letter name leaves an octave whose twelve
// notes include the frequency (-1 only for the few notes of that octave above 20 Hz), and
// neither case nor surrounding blanks matter.
#include "ScratchFile.h"
#include "Tonegen.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::int32_t NoteNumberFrequency(int n) {
    return static_cast<std::int32_t>(440.0 * std::pow(2.0, (n - 48) / 12.0) + 0.5);
}

bool IsFrequencyOfOctave(std::int32_t f, std::int32_t octave) {
    for (int semitone = 0; semitone < 12; ++semitone) {
        if (NoteNumberFrequency(semitone + 12 * octave) == f) {
            return true;
        }
    }
    return false;
}

bool IsNoteFrequency(std::int32_t f) {
    for (int n = -12; n <= 121; ++n) {
        if (NoteNumberFrequency(n) == f) {
            return true;
        }
    }
    return false;
}

char FirstNonBlank(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 32) {
            return c;
        }
    }
    return '\0';
}

std::string SwapCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t given = 4;
    if (size >= sizeof given) {
        std::memcpy(&given, data, sizeof given);
        data += sizeof given;
        size -= sizeof given;
    }
    const std::string name(reinterpret_cast<const char*>(data), size);
    std::int32_t octave = given;
    const std::int32_t f = NoteToFrequency(name, octave);
    if (f == 0) {
        if (octave != given) {
            InvariantBroken("an invalid name changed the octave");
        }
    } else {
        if (f < 20 || f > 20000 || !IsNoteFrequency(f)) {
            InvariantBroken("a valid name gave no note frequency within 20..20000");
        }
        const char first = FirstNonBlank(name);
        if (first == 'N' || first == 'n') {
            if (octave != given) {
                InvariantBroken("a note number changed the octave");
            }
        } else if (octave < -1 || octave > 9 || !IsFrequencyOfOctave(f, octave)) {
            InvariantBroken("a letter name left an octave that its frequency does not belong to");
        }
    }
    std::int32_t again = given;
    if (NoteToFrequency(" \t" + SwapCase(name) + "\r\n", again) != f || again != octave) {
        InvariantBroken("case or surrounding blanks changed the result");
    }
    return 0;
}
