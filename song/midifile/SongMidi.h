#pragma once
// A song as a Standard MIDI File and back. The file is of format 1 at 480 ticks a quarter note
// and 150 quarter notes a minute, so that a step of 100 ms is 120 ticks: a first track with the
// tempo, 4/4 and the song's name, then Front, Rear, Left and Right, named so, on channels 1 to 4
// with a program each and pan centre, centre, full left, full right. A note step of value n is a
// note of key 59 + n, velocity 100, one step long; rests and values 42..254 are silence; each
// track ends at its end mark.

#include "MidiEventHandler.h"
#include "MidiFile.h"
#include "MidiNoteTracks.h"
#include "SongStore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint16_t SongMidiDivision = 480;
inline constexpr std::uint32_t SongMidiTempo = 400000; // microseconds a quarter note
inline constexpr std::uint32_t SongMidiStepTicks = 120;
inline constexpr std::uint8_t SongMidiVelocity = 100;
// The key of note 1, less one: note n is key 59 + n, so C is 60 and a is 69 (440 Hz).
inline constexpr int SongMidiKeyBase = 59;
// General MIDI's "Lead 1 (square)", program 81 counted from 1.
inline constexpr std::uint8_t SquareLeadProgram = 80;
inline constexpr std::array<std::uint8_t, TrackCount> SongMidiPan = {64, 64, 0, 127};
inline constexpr std::array<const char*, TrackCount> SongMidiTrackNames = {"Front", "Rear", "Left",
                                                                           "Right"};
using TTrackPrograms = std::array<std::uint8_t, TrackCount>;
inline constexpr TTrackPrograms SquareLeadPrograms = {SquareLeadProgram, SquareLeadProgram,
                                                      SquareLeadProgram, SquareLeadProgram};

// The file of song, named name in its first track, with programs[t] (0..127) for track t.
TMidiFile SongToMidi(const TSongPatterns& song, const std::string& name,
                     const TTrackPrograms& programs = SquareLeadPrograms);

// Writes SongToMidi's file to path, or to standard output for "-", in one replacement of the
// file (platform/FileReplacement.h: through links to their target, keeping the file's mode,
// whole or not at all), whose std::system_error it raises.
void ExportSongMidi(const std::string& path, const TSongPatterns& song, const std::string& name,
                    const TTrackPrograms& programs = SquareLeadPrograms);

// The same for a whole song: each track's program the one nearest its sound
// (TrackSoundPrograms.h).
struct Song;
void ExportSongMidi(const std::string& path, const Song& song, const std::string& name);

// The name a song takes in its file: the base name of path, without its folder and extension.
std::string SongMidiName(const std::string& path);

// A file's notes as a song, with what did not fit as it stood.
struct TMidiImport {
    // Every step after a track's end mark is an end mark too.
    TSongPatterns Song{};
    // Notes that sound nowhere: a higher note of their track covers every step of theirs.
    int Dropped = 0;
    // Notes that sound, moved by whole octaves into C..e'' (keys 60..100).
    int Moved = 0;
    // Notes that reach past step 249, in part or whole.
    int Cut = 0;
    // The file's note tracks that no song track took, in file order.
    std::vector<TMidiNoteTrack> LeftOut;

    bool operator==(const TMidiImport&) const = default;
};

// The song of file, each song track taking the note track (MidiNoteTracks.h) that choice names
// for it. A note starts at the step nearest its start time, 100 ms a step, and fills as many
// steps as its length rounds to (at least one); where notes of a track overlap, the highest
// sounds; the steps between notes are rests; a track ends after its last note or at its
// end-of-track event, whichever is later. Raises std::out_of_range for a choice past the file's
// note tracks.
TMidiImport MidiToSong(const TMidiFile& file, const TMidiTrackChoice& choice);
// The song of file with DefaultMidiTrackChoice's tracks.
TMidiImport MidiToSong(const TMidiFile& file);

// A Standard MIDI File to import, held as its bytes: one pass over them finds its note tracks,
// and each import passes over them again, so that no list of the file's events or notes is ever
// held (a file of 50 MB holds some 17 million events). It imports as MidiToSong does.
class TMidiImportFile {
  public:
    // Raises MidiFileError (MidiReader.h) for bytes that are no Standard MIDI File, or a
    // damaged one.
    explicit TMidiImportFile(std::string bytes);

    const std::vector<TMidiNoteTrack>& NoteTracks() const { return FNoteTracks; }
    TMidiImport Import(const TMidiTrackChoice& choice) const;
    // With DefaultMidiTrackChoice's tracks.
    TMidiImport Import() const;

  private:
    TMidiEventSource Events() const;

    std::string FBytes;
    TMidiOutline FOutline;
    std::vector<TMidiNoteTrack> FNoteTracks;
};

// The Standard MIDI File at path. Raises MidiFileError (MidiReader.h) for a file that is not a
// Standard MIDI File or is damaged, std::system_error "cannot read 'PATH': No such file or
// directory" for a missing one, and platform::EFileRefused (RegularFile.h) for anything but a
// regular file of at most MaxMidiFileBytes (MidiReader.h), or one that cannot be read.
TMidiImportFile ReadSongMidiFile(const std::string& path);

// Reads the file at path and imports it with the default choice, raising what
// ReadSongMidiFile raises.
TMidiImport ImportSongMidi(const std::string& path);
