#include "SongFile.h"

#include "NoteTable.h"
#include "StrToInt.h"
#include "TrackSoundFile.h"

#include <string_view>

namespace {

const std::string Section = "Patterns";

// The text before the first comma of rest, or all of rest when it holds none; rest then starts
// after that comma. lastField tells whether there was no comma.
std::string_view NextField(std::string_view& rest, bool& lastField) {
    const std::size_t comma = rest.find(',');
    lastField = comma == std::string_view::npos;
    if (lastField) {
        return rest;
    }
    const std::string_view field = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
    return field;
}

} // namespace

std::string StepText(std::uint8_t value) {
    if (value < NoteCount) {
        return std::string(NoteNames[value]);
    }
    return std::to_string(value);
}

std::string PatternKey(int track) {
    return "pattern_" + std::to_string(track);
}

namespace {

void WritePatterns(platform::TIniFile& ini, const TSongPatterns& patterns,
                   const std::string& toneLength) {
    for (int t = 0; t < TrackCount; ++t) {
        const auto& track = patterns[static_cast<std::size_t>(t)];
        std::string value = "\"" + toneLength;
        for (int i = 0; i < SongLength; ++i) {
            const std::uint8_t step = track[static_cast<std::size_t>(i)];
            value += ',';
            value += std::to_string(step);
            if (step == EndMark) {
                break;
            }
        }
        value += '"';
        ini.WriteString(Section, PatternKey(t), value);
    }
}

} // namespace

void SaveSong(platform::TIniFile& ini, const TSongPatterns& patterns, const std::string& toneLength,
              const std::function<void(platform::TIniFile& ini)>& alsoWrite) {
    // One replace of the file for all four keys: a crash or a failure never leaves a mix of
    // tracks from two songs.
    platform::TIniBatch batch(ini);
    WritePatterns(ini, patterns, toneLength);
    if (alsoWrite) {
        alsoWrite(ini);
    }
    batch.Commit();
}

void SaveSong(platform::TIniFile& ini, const TSongPatterns& patterns, const std::string& toneLength,
              const TrackSounds& sounds,
              const std::function<void(platform::TIniFile& ini)>& alsoWrite) {
    SaveSong(ini, patterns, toneLength, [&](platform::TIniFile& batched) {
        WriteTrackSounds(batched, sounds);
        if (alsoWrite) {
            alsoWrite(batched);
        }
    });
}

std::uint16_t LoadSong(const platform::TIniFile& ini, TSongPatterns& patterns,
                       const TCellWriter& writeCell, int* readingTrack, int* readingValue) {
    std::uint16_t toneLength = 0;
    const auto reading = [readingValue](int value) {
        if (readingValue != nullptr) {
            *readingValue = value;
        }
    };
    for (int t = 0; t < TrackCount; ++t) {
        if (readingTrack != nullptr) {
            *readingTrack = t;
        }
        reading(1);
        const std::string text = ini.ReadString(Section, PatternKey(t), "");
        std::string_view rest = text;

        // The tone length is the text before the first comma, so a value without one has an
        // empty tone length.
        const std::size_t comma = rest.find(',');
        const std::string_view lengthField =
            comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        toneLength = static_cast<std::uint16_t>(platform::StrToInt(lengthField));
        if (comma != std::string_view::npos) {
            rest.remove_prefix(comma + 1);
        }

        auto& track = patterns[static_cast<std::size_t>(t)];
        for (int i = 0; i < SongLength; ++i) {
            bool lastField = false;
            reading(i + 2);
            const std::string_view field = NextField(rest, lastField);
            const auto step = static_cast<std::uint8_t>(platform::StrToInt(field));
            track[static_cast<std::size_t>(i)] = step;
            if (writeCell) {
                writeCell(i + 1, t + 1, StepText(step));
            }
            // Reading the last field again would only repeat it up to step 249.
            if (step == EndMark || lastField) {
                break;
            }
        }
    }
    return toneLength;
}
