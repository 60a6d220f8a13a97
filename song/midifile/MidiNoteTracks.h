#pragma once
// The note tracks of a Standard MIDI File, as the import offers them to the song's four tracks,
// and the choice of which of them each song track takes.

#include "MidiFile.h"
#include "MidiOutline.h"
#include "SongStore.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// Channel 10 as a file's player counts, the drums of General MIDI.
inline constexpr int MidiDrumChannel = 9;

// The notes of one channel in one track of a format 1 file, or of one channel in a format 0
// file (whose one track holds every channel).
struct TMidiNoteTrack {
    // The file's track, counted from 0; 0 in a format 0 file.
    std::size_t Track = 0;
    // 0..15, the file's count (channel 1 is 0).
    int Channel = 0;
    // The track's name, without the spaces and NULs around it; empty when it has none, and in a
    // format 0 file, where the one track's name is the song's.
    std::string Name;
    // The instrument the file names: the track's instrument name, else the General MIDI program
    // of the channel's first program change (in its own track, else in any), but not for the
    // drums, whose programs are kits; empty when the file names none. Bytes as the file has them.
    std::string Instrument;
    // How many notes: its note-ons of velocity 1..127.
    int Notes = 0;

    bool Drums() const { return Channel == MidiDrumChannel; }
    bool operator==(const TMidiNoteTrack&) const = default;
};

// The file's note tracks: in a format 1 file each track that holds notes, a note track for each
// of its channels, in file order and then channel order; in a format 0 file each channel that
// holds notes, in channel order. A format 1 track after the first that is named Front, Rear,
// Left or Right and holds no notes is a note track of none (on the channel of its first program
// change or controller): the song track of rests that the export wrote, whose length it keeps.
std::vector<TMidiNoteTrack> MidiNoteTracks(const TMidiOutline& file);
std::vector<TMidiNoteTrack> MidiNoteTracks(const TMidiFile& file);

// Which note track, an index into MidiNoteTracks' list, each of Front, Rear, Left and Right
// takes; NoNoteTrack leaves the song track empty. One note track may go to several song tracks.
inline constexpr int NoNoteTrack = -1;
using TMidiTrackChoice = std::array<int, TrackCount>;

// The choice that the import takes unless the user makes another: where note tracks are named
// Front, Rear, Left or Right (as the export names them), the first of each name becomes that
// track and no other is taken; otherwise the first four that are not drums, in order.
TMidiTrackChoice DefaultMidiTrackChoice(const std::vector<TMidiNoteTrack>& tracks);

// Whether the user is to choose: there are more note tracks than song tracks, or drums among
// them.
bool MidiTrackChoiceNeeded(const std::vector<TMidiNoteTrack>& tracks);
