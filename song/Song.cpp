#include "Song.h"

#include "SongFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// No value of a key can hold a line break, so a read that gives this found no key.
const std::string NoKey = "\n";

std::string BaseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Why a file that holds no track is no song: it cannot be opened (the reason in reason), it
// starts as Sun/NeXT audio does (".snd", which takes the same extension), or it is something else.
SongReadError::Kind WhyNoSong(const std::string& path, std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return SongReadError::Kind::Unreadable;
    }
    char magic[4] = {};
    const bool sun = std::fread(magic, 1, sizeof magic, file) == sizeof magic &&
                     std::string_view(magic, sizeof magic) == ".snd";
    std::fclose(file);
    return sun ? SongReadError::Kind::SunAudio : SongReadError::Kind::NotASong;
}

std::string Message(SongReadError::Kind kind, const std::string& fileName, int track, int field,
                    const std::string& reason) {
    switch (kind) {
    case SongReadError::Kind::NotASong:
        return fileName + " is not a song of the Q-MV Soundfile Editor";
    case SongReadError::Kind::SunAudio:
        return fileName + " is not a song of the Q-MV Soundfile Editor (it looks like Sun audio)";
    case SongReadError::Kind::Unreadable:
        return fileName + " cannot be read: " + reason;
    case SongReadError::Kind::BadField:
        break;
    }
    return fileName + ": " + PatternKey(track) + ", value " + std::to_string(field) + ": " + reason;
}

} // namespace

TSongPatterns EmptyTracks() {
    TSongPatterns tracks{};
    for (auto& track : tracks) {
        std::fill_n(track.begin(), SongLength, EndMark);
    }
    return tracks;
}

SongReadError::SongReadError(Kind kind, std::string fileName, int track, int field,
                             std::string reason)
    : EConvertError(Message(kind, fileName, track, field, reason)), FKind(kind),
      FFileName(std::move(fileName)), FTrack(track), FField(field), FReason(std::move(reason)) {}

std::string SongReadError::Describe(const std::string& name) const {
    return Message(FKind, name, FTrack, FField, FReason);
}

SongRead ReadSong(const platform::TIniFile& ini) {
    const std::string fileName = BaseName(ini.FileName());
    bool anyTrack = false;
    for (int t = 0; t < TrackCount && !anyTrack; ++t) {
        anyTrack = ini.ReadString("Patterns", PatternKey(t), NoKey) != NoKey;
    }
    // A file of another kind (audio that shares the extension, a text file) would otherwise be
    // refused for its first empty field, which says nothing of what the file is.
    if (!anyTrack) {
        std::string reason;
        const SongReadError::Kind kind = WhyNoSong(ini.FileName(), reason);
        throw SongReadError(kind, fileName, -1, -1, reason);
    }

    SongRead read;
    int track = 0;
    int field = 0;
    try {
        // The steps after a track's end stay the new value's end marks.
        read.Value.ToneLength =
            std::to_string(LoadSong(ini, read.Value.Tracks, {}, &track, &field));
    } catch (const platform::EConvertError& error) {
        throw SongReadError(SongReadError::Kind::BadField, fileName, track, field, error.what());
    }
    LoadedSounds sounds = LoadTrackSounds(ini);
    read.Value.Sounds = sounds.Sounds;
    read.SoundProblems = std::move(sounds.Problems);
    return read;
}

void WriteSong(platform::TIniFile& ini, const Song& song,
               const std::function<void(platform::TIniFile& ini)>& alsoWrite) {
    SaveSong(ini, song.Tracks, song.ToneLength, song.Sounds, alsoWrite);
}

bool CloseTrackGaps(TSongPatterns& tracks) {
    bool changed = false;
    for (auto& track : tracks) {
        const auto songEnd = track.begin() + SongLength;
        const auto last = std::find_if(std::make_reverse_iterator(songEnd),
                                       std::make_reverse_iterator(track.begin()),
                                       [](std::uint8_t step) { return step != EndMark; });
        for (auto step = track.begin(); step != last.base(); ++step) {
            if (*step == EndMark) {
                *step = RestStep;
                changed = true;
            }
        }
    }
    return changed;
}

bool TracksEndAtFirstMark(const TSongPatterns& tracks) {
    return std::ranges::all_of(tracks, [](const auto& track) {
        const auto songEnd = track.begin() + SongLength;
        const auto end = std::find(track.begin(), songEnd, EndMark);
        return std::all_of(end, songEnd, [](std::uint8_t step) { return step == EndMark; });
    });
}
