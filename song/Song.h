#pragma once
// The song as one value: its four tracks, its tone length and its tracks' sounds, all that a
// ".snd" file holds of it. The file is read into a new value and written from one by the one
// reader and the one writer below, which mirror each other: whatever WriteSong writes, ReadSong
// gives back, so nothing else puts a song together from the file's pieces.
//
// A track ends at its first end mark, with nothing after it: in a value that ReadSong gives,
// every step of 0..249 after a track's end mark is an end mark too.

#include "Exceptions.h"
#include "IniFile.h"
#include "SongStore.h"
#include "TrackSound.h"
#include "TrackSoundFile.h"

#include <functional>
#include <string>
#include <vector>

// Four empty tracks, as a new window holds them: end marks at steps 0..249, rests at the hidden
// steps 250..254.
TSongPatterns EmptyTracks();

struct Song {
    TSongPatterns Tracks = EmptyTracks();
    // The Tone Length text, written as it stands; a read gives the decimal number of the last
    // track's field (its low 16 bits), so "0512" comes back as "512".
    std::string ToneLength = "512";
    TrackSounds Sounds{};

    bool operator==(const Song&) const = default;
};

// What a read gives: the song and the sound values it could not read (their tracks keep the
// window's generator's value for them).
struct SongRead {
    Song Value;
    std::vector<SoundProblem> SoundProblems;
};

// A file that gives no song. what() is the message the window shows:
//   "tune.snd is not a song of the Q-MV Soundfile Editor" for a file without any track of a song
//   (no "Patterns" section, an empty file), with " (it looks like Sun audio)" for one
//   that starts as Sun/NeXT audio does (".snd");
//   "tune.snd: pattern_2, value 5: 'x' is not a valid integer value" for a field that is not an
//   integer;
//   "tune.snd cannot be read: No such file or directory" for a file that cannot be opened.
// It derives from EConvertError, which a bad field has always raised.
class SongReadError : public platform::EConvertError {
  public:
    enum class Kind { NotASong, SunAudio, BadField, Unreadable };

    SongReadError(Kind kind, std::string fileName, int track, int field, std::string reason);

    // The message with name in place of the file's name (a path, for a tool's message).
    std::string Describe(const std::string& name) const;

    Kind What() const { return FKind; }
    // The file's name without its folder.
    const std::string& FileName() const { return FFileName; }
    // For a bad field: the track whose key was read (0..3), the place of the field in its value
    // (1 for the tone length, 2 for step 0 ...), and the reason ("'x' is not a valid integer
    // value"); for an unreadable file, the reason alone. -1 and empty otherwise.
    int Track() const { return FTrack; }
    int Field() const { return FField; }
    const std::string& Reason() const { return FReason; }

  private:
    Kind FKind;
    std::string FFileName;
    int FTrack;
    int FField;
    std::string FReason;
};

// The song of ini, whole, as a new value: nothing of a song read before is kept. Raises
// SongReadError for a file that is no song or holds a bad field.
SongRead ReadSong(const platform::TIniFile& ini);

// Writes song to ini, the four tracks up to and including each one's first end mark (at most 250
// steps) and the tracks' sounds, then whatever alsoWrite writes, with one replace of the file.
// Raises platform::EIniFileException and leaves the file as it was when it cannot be written.
void WriteSong(platform::TIniFile& ini, const Song& song,
               const std::function<void(platform::TIniFile& ini)>& alsoWrite = {});

// Puts the rule back after an edit that wrote steps: every end mark of 0..249 that comes before a
// step of its track that is no end mark becomes a rest, so that a step written past a track's end
// lengthens the track up to it. Returns whether anything changed.
bool CloseTrackGaps(TSongPatterns& tracks);

// Whether every track of 0..249 ends at its first end mark, with nothing but end marks after it.
bool TracksEndAtFirstMark(const TSongPatterns& tracks);
