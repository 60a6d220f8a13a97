#include "RecoveryCopy.h"

namespace {

const std::string Section = "Recovery";

// Quoted, so that a name that starts or ends with blanks reads back whole.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

void WriteRecoveryCopy(const std::string& path, const Song& song, const TRecoveryNote& note) {
    platform::TIniFile ini(path);
    WriteSong(ini, song, [&note](platform::TIniFile& copy) {
        copy.WriteString(Section, "File", Quoted(note.SongFile));
        copy.WriteString(Section, "Time", note.Time);
    });
}

TRecoveryNote ReadRecoveryNote(const platform::TIniFile& ini) {
    return {ini.ReadString(Section, "File", ""), ini.ReadString(Section, "Time", "")};
}

TRecoveredSong ReadRecoveryCopy(const std::string& path) {
    const platform::TIniFile ini(path);
    return {ReadSong(ini).Value, ReadRecoveryNote(ini)};
}
