#pragma once
// A recovery copy: a ".snd" file with exactly the song that a save would write, followed by a
// section "Recovery" that names the song's own file ("File", empty for a song never saved) and
// when the copy was made ("Time"). Load From File reads it as any song; the extra section is
// ignored there.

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
