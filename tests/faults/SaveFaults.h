#pragma once
// The two ways the project saves a file, the INI object's write and the editor's song save, as
// one table for the fault tests, with the song and the value they write.

#include "SongStore.h"

#include <functional>
#include <ostream>
#include <string>

namespace faults {

struct SaveWay {
    const char* Name;
    // Saves into path; raises what the save raises.
    std::function<void(const std::string& path)> Save;
    // True when path holds what save wrote.
    std::function<bool(const std::string& path)> Landed;
};

inline void PrintTo(const SaveWay* way, std::ostream* out) {
    *out << way->Name;
}

const SaveWay& IniWrite();
const SaveWay& SongSave();

// A song whose four tracks are 250 notes long, so that each key line holds about 750 bytes.
const TSongPatterns& LongSong();
// The 96-byte file of an empty song, followed by a section that no save touches.
std::string OldSongFile();

} // namespace faults
