/*
 * Adds a note to a song file and reads both back. The note is handed to SaveSong as a callback, so
 * it is written through the same TIniFile as the song. Reading takes patterns, tone length, sounds
 * and note from one opened file.
 */
#include "RecoveryCopy.h"

#include "SongFile.h"
#include "TrackSoundFile.h"

namespace {

const std::string Section = "Recovery";

// Quoted, so that a name that starts or ends with blanks reads back whole.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

void WriteRecoveryCopy(const std::string& path, const TSongPatterns& patterns,
                       const std::string& toneLength, const TrackSounds& sounds,
                       const TRecoveryNote& note) {
    platform::TIniFile ini(path);
    SaveSong(ini, patterns, toneLength, sounds, [&note](platform::TIniFile& copy) {
        copy.WriteString(Section, "File", Quoted(note.SongFile));
        copy.WriteString(Section, "Time", note.Time);
    });
}

TRecoveryNote ReadRecoveryNote(const platform::TIniFile& ini) {
    // The order follows the fields of TRecoveryNote: SongFile, then Time.
    return {ini.ReadString(Section, "File", ""), ini.ReadString(Section, "Time", "")};
}

TRecoveredSong ReadRecoveryCopy(const std::string& path, const TSongPatterns& base) {
    const platform::TIniFile ini(path);
    // Patterns start as base because LoadSong works on them in place.
    TRecoveredSong song{base, 0, {}, {}};
    song.ToneLength = LoadSong(ini, song.Patterns, {});
    song.Sounds = LoadTrackSounds(ini).Sounds;
    song.Note = ReadRecoveryNote(ini);
    return song;
}
