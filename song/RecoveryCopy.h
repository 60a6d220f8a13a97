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
#include "Song.h"

#include <string>

struct TRecoveryNote {
    // The file that a plain save of the song writes; empty for a new song.
    std::string SongFile;
    // When the copy was written, as the writer put it (ISO 8601 in UTC).
    std::string Time;
};

// Writes the copy at path, song as a save writes it, with the one replace of a save: afterwards
// the file is the old copy or the new one, never a mix. Raises platform::EIniFileException as a
// save does.
void WriteRecoveryCopy(const std::string& path, const Song& song, const TRecoveryNote& note);

// The copy's note; empty fields when the section or a key is missing.
TRecoveryNote ReadRecoveryNote(const platform::TIniFile& ini);

// The whole song of the copy at path, as a load reads it, and the note. Raises what a load raises
// (SongReadError, a platform::EConvertError) for a damaged or unreadable copy, so that nothing
// of a damaged copy is ever taken in part.
struct TRecoveredSong {
    Song Value;
    TRecoveryNote Note;
};
TRecoveredSong ReadRecoveryCopy(const std::string& path);
