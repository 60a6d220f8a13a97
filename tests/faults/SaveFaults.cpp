/*
 * Supplies the fault tests with two save-and-check pairs and the data they write. Each save opens
 * the path with its own TIniFile. Each check opens it again and rebuilds the expected data, so it
 * needs nothing kept from the save and can run repeatedly or in another process. The pairs and the
 * long song are built on first use and then live on, so tests can hold their addresses.
 */
#include "SaveFaults.h"

#include "IniFile.h"
#include "SongFile.h"

#include <algorithm>

namespace faults {

namespace {

// Larger than any limit the tests set, so that the write fails part way through its data.
std::string LargeValue() {
    std::string value = "\"512";
    // Grows by three characters a round from 4 to 307201; the tail below brings the value to
    // 307206 bytes, both quotes included.
    while (value.size() < 300 * 1024) {
        value += ",41";
    }
    return value + ",255\"";
}

} // namespace

const TSongPatterns& LongSong() {
    static const TSongPatterns song = [] {
        TSongPatterns s{};
        for (int t = 0; t < TrackCount; ++t) {
            for (int i = 0; i < StepCount; ++i) {
                // Values run from 1 to 41 and are shifted by 7 per track: track 0 starts at 1,
                // track 1 at 8. A save that mixed up tracks or steps would not compare equal.
                s[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(1 + (i + 7 * t) % 41);
            }
        }
        return s;
    }();
    return song;
}

std::string OldSongFile() {
    std::string file = "[Patterns]\r\n";
    for (int t = 0; t < TrackCount; ++t) {
        // Line ends are spelled out as CR LF because tests compare this text with the file byte
        // for byte.
        file += "pattern_" + std::to_string(t) + "=\"512,255\"\r\n";
    }
    return file + "[Other]\r\nkeep=1\r\n";
}

const SaveWay& IniWrite() {
    static const SaveWay way{"IniWrite",
                             [](const std::string& path) {
                                 platform::TIniFile ini(path);
                                 ini.WriteString("Patterns", "pattern_0", LargeValue());
                             },
                             [](const std::string& path) {
                                 const platform::TIniFile ini(path);
                                 const std::string value = LargeValue();
                                 // The value comes back without its quotes and cut to 2047
                                 // characters, so this proves the start of the value, not its full
                                 // length on disk.
                                 return ini.ReadString("Patterns", "pattern_0", "") ==
                                        value.substr(1, value.size() - 2).substr(0, 2047);
                             }};
    return way;
}

const SaveWay& SongSave() {
    static const SaveWay way{"SongSave",
                             [](const std::string& path) {
                                 platform::TIniFile ini(path);
                                 SaveSong(ini, LongSong(), "512");
                             },
                             [](const std::string& path) {
                                 const platform::TIniFile ini(path);
                                 // Steps 250..254 are never saved; only the rest must load.
                                 TSongPatterns loaded = LongSong();
                                 // Overwrites every step that loading must supply, so a load that
                                 // changes nothing cannot pass; the steps beyond SongLength keep
                                 // their values for the whole-array comparison.
                                 for (auto& track : loaded) {
                                     std::fill_n(track.begin(), SongLength, EndMark);
                                 }
                                 return LoadSong(ini, loaded, nullptr) == 512 &&
                                        loaded == LongSong();
                             }};
    return way;
}

} // namespace faults
