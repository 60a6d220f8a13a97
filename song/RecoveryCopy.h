#pragma once
// A recovery copy: a ".snd" file with exactly the song that a save would write, followed by a
// section "Recovery" that names the song's own file and when the copy was made ("Time"). The
// file's name is written percent-encoded (every byte but letters, digits and "/._-~" as %XX), in
// keys "File1", "File2" ... of at most 1800 characters each, so that a name of any length and
// any bytes (a line break, a quote) comes back exactly; copies written before hold it as it
// is in key "File". No key names a song never saved. Load From File reads a copy as any song;
// the extra section is ignored there.
//
// The copies live in a folder of the editor's own: they are read and written as private files
// (platform::TIniAccess::Private: a symbolic link is never followed, a written copy has mode
// 0600).

#include "IniFile.h"
#include "SongStore.h"
#include "TrackSound.h"

#include <cstdint>
#include <string>

struct TRecoveryNote {
    // The file that a plain save of the song writes; empty for a new song.
    std::string SongFile;
    // When the copy was written, as the writer put it (ISO 8601 in UTC).
    std::string Time;
};

// Writes the copy at path, the tracks' sounds with the patterns as a save writes them, with the
// one replace of a save: afterwards the file is the old copy or the new one, never a mix. Raises
// platform::EIniFileException as a save does.
void WriteRecoveryCopy(const std::string& path, const TSongPatterns& patterns,
                       const std::string& toneLength, const TrackSounds& sounds,
                       const TRecoveryNote& note);

// The copy's note; empty fields when the section or a key is missing.
TRecoveryNote ReadRecoveryNote(const platform::TIniFile& ini);

// The whole song of the copy at path: the patterns as a load over base leaves them, the tone
// length, the tracks' sounds and the note. Raises what a load raises (platform::EConvertError) for
// a damaged or unreadable copy, so that nothing of a damaged copy is ever taken in part.
struct TRecoveredSong {
    TSongPatterns Patterns;
    std::uint16_t ToneLength = 0;
    TrackSounds Sounds{};
    TRecoveryNote Note;
};
TRecoveredSong ReadRecoveryCopy(const std::string& path, const TSongPatterns& base);
