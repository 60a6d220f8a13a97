// Loading a ".snd" file of arbitrary contents, against a reading of the file rules written here
// from scratch: the same steps stored (and nothing past the field where a load stops), the same
// grid texts, the same tone length, the conversion error naming the field that stopped it; and a
// song that loads, saved over the file it came from, loads back to the same tracks. The song
// value's reader refuses exactly what the load refuses, and otherwise gives the file's song with
// every track ending at its first end mark, which its writer and reader give back.
#include "Exceptions.h"
#include "IniFile.h"
#include "ReferenceInteger.h"
#include "ScratchFile.h"
#include "Song.h"
#include "SongFile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// The index is the step's value: notes 1 to 12 run from C to H, 13 starts again at c, 25 at c' and
// 37 at c'', up to 41.
const std::string_view DisplayNames[42] = {
    "0",    "C",   "CIS",  "D",   "DIS",  "E",     "F",    "FIS",   "G",   "GIS",  "A",
    "AIS",  "H",   "c",    "cis", "d",    "dis",   "e",    "f",     "fis", "g",    "gis",
    "a",    "ais", "h",    "c'",  "cis'", "d'",    "dis'", "e'",    "f'",  "fis'", "g'",
    "gis'", "a'",  "ais'", "h'",  "c''",  "cis''", "d''",  "dis''", "e''"};

using Cell = std::tuple<int, int, std::string>;

struct Outcome {
    TSongPatterns Patterns;
    std::vector<Cell> Cells;
    std::optional<std::uint16_t> ToneLength; // none when the load failed
    std::string Error;
};

Outcome Expected(const platform::TIniFile& ini, const TSongPatterns& start) {
    Outcome out{start, {}, std::nullopt, {}};
    std::uint16_t toneLength = 0;
    for (int t = 0; t < TrackCount; ++t) {
        const std::string text = ini.ReadString("Patterns", "pattern_" + std::to_string(t), "");
        const std::size_t comma = text.find(',');
        const std::string_view head = comma == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(text).substr(0, comma);
        const std::optional<std::int32_t> length = ReferenceInteger(head);
        if (!length) {
            out.Error = Shown("'" + std::string(head) + "' is not a valid integer value");
            return out;
        }
        toneLength = static_cast<std::uint16_t>(*length);
        std::string_view rest = comma == std::string::npos
                                    ? std::string_view(text)
                                    : std::string_view(text).substr(comma + 1);
        for (int i = 0; i < SongLength; ++i) {
            const std::size_t next = rest.find(',');
            const std::string_view field = rest.substr(0, next);
            const std::optional<std::int32_t> value = ReferenceInteger(field);
            if (!value) {
                out.Error = Shown("'" + std::string(field) + "' is not a valid integer value");
                return out;
            }
            const auto step = static_cast<std::uint8_t>(*value);
            out.Patterns[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = step;
            out.Cells.emplace_back(
                i + 1, t + 1, step < 42 ? std::string(DisplayNames[step]) : std::to_string(step));
            if (step == EndMark || next == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(next + 1);
        }
    }
    out.ToneLength = toneLength;
    return out;
}

Outcome Actual(const platform::TIniFile& ini, const TSongPatterns& start) {
    Outcome out{start, {}, std::nullopt, {}};
    try {
        out.ToneLength = LoadSong(ini, out.Patterns, [&](int col, int row, const std::string& s) {
            out.Cells.emplace_back(col, row, s);
        });
    } catch (const platform::EConvertError& error) {
        out.Error = error.what();
    }
    return out;
}

// Steps of every track up to its first end mark, or its first 250: what a save writes.
bool SameSavedSteps(const TSongPatterns& a, const TSongPatterns& b) {
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < SongLength; ++i) {
            const auto ti = static_cast<std::size_t>(t);
            const auto ii = static_cast<std::size_t>(i);
            if (a[ti][ii] != b[ti][ii]) {
                return false;
            }
            // The steps are equal, so both tracks end here; what follows the mark may differ.
            if (a[ti][ii] == EndMark) {
                break;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile song("fuzz-song");
    static const ScratchFile copy("fuzz-song-copy");
    song.Write(std::string_view(reinterpret_cast<const char*>(data), size));

    TSongPatterns start{};
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < StepCount; ++i) {
            start[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(42 + (t * 61 + i * 7) % 200);
        }
    }
    const platform::TIniFile ini(song.Path());
    const Outcome expected = Expected(ini, start);
    const Outcome actual = Actual(ini, start);
    if (actual.Patterns != expected.Patterns) {
        InvariantBroken("the load stored other steps than the file holds");
    }
    if (actual.Cells != expected.Cells) {
        InvariantBroken("the load wrote other grid cells than the steps it stored");
    }
    if (actual.ToneLength != expected.ToneLength || actual.Error != expected.Error) {
        InvariantBroken("the load's tone length or error differs");
    }
    static const ScratchFile value("fuzz-song-value");
    // The steps of the song, 0..249, alike in every track.
    const auto sameSong = [](const TSongPatterns& a, const TSongPatterns& b) {
        return std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
            return std::equal(x.begin(), x.begin() + SongLength, y.begin());
        });
    };
    try {
        const SongRead read = ReadSong(ini);
        if (!actual.ToneLength) {
            InvariantBroken("a song was read from a file that the load refuses");
        }
        // What the load stores over a new window's empty tracks is the file's song, whole.
        if (!TracksEndAtFirstMark(read.Value.Tracks) ||
            !sameSong(read.Value.Tracks, Expected(ini, EmptyTracks()).Patterns) ||
            read.Value.ToneLength != std::to_string(*actual.ToneLength)) {
            InvariantBroken("the song read is not the file's song, whole");
        }
        platform::TIniFile written(value.Path());
        WriteSong(written, read.Value);
        const Song back = ReadSong(written).Value;
        if (!sameSong(back.Tracks, read.Value.Tracks) || back.ToneLength != read.Value.ToneLength ||
            back.Sounds != read.Value.Sounds) {
            InvariantBroken("a song written and read again is another song");
        }
    } catch (const SongReadError&) {
        if (actual.ToneLength) {
            InvariantBroken("a song that loads was refused");
        }
    }
    if (!actual.ToneLength) {
        return 0;
    }

    // Saved over the file it came from, whatever its encoding and line ends.
    copy.Write(std::string_view(reinterpret_cast<const char*>(data), size));
    platform::TIniFile saved(copy.Path());
    SaveSong(saved, actual.Patterns, std::to_string(*actual.ToneLength));
    TSongPatterns again{};
    for (auto& track : again) {
        track.fill(EndMark);
    }
    if (LoadSong(saved, again, nullptr) != *actual.ToneLength ||
        !SameSavedSteps(again, actual.Patterns)) {
        InvariantBroken("a loaded song does not save and load back the same");
    }
    return 0;
}
