#pragma once
// The block commands on the song store, without any window: paste, turning steps into rests,
// making room and closing gaps, and transposing. They change only the steps of the song, 0..249;
// steps 250..254 are never touched. Each keeps the rule that a track ends at its first end mark
// with nothing after it: a step written past a track's end lengthens the track up to it, the end
// marks between becoming rests (CloseTrackGaps, Song.h).

#include "BlockText.h"
#include "SongStore.h"
#include "StepSelection.h"

// Writes block with its top left at (track, step), the further rows into the tracks below. Rows
// below Right and steps past 249 are left out. An end mark of the block is written as a rest, so
// that a paste never shortens a track. At every pasted step the end marks of the tracks that the
// block does not cover become rests, as note entry leaves them. Returns the step just past what
// was written (step + the steps written), or step when nothing was.
int PasteBlock(TSongPatterns& patterns, const StepBlock& block, int track, int step);

// Turns every selected step into a rest.
void ClearToRests(TSongPatterns& patterns, const StepSelection& selection);

// In each track FirstTrack..LastTrack, puts Steps() rests at FirstStep and moves the steps from
// there one place later per rest; what moves past step 249 is dropped.
void InsertSteps(TSongPatterns& patterns, const StepSelection& selection);

// In each track FirstTrack..LastTrack, removes steps FirstStep..LastStep and moves the steps
// after them earlier by as many; the steps freed at the end of the song become end marks.
void RemoveSteps(TSongPatterns& patterns, const StepSelection& selection);

// The note range that a transposition keeps notes in, "C" .. "e''".
inline constexpr std::uint8_t LowestNote = 1;
inline constexpr std::uint8_t HighestNote = 41;

struct TransposeResult {
    // False when some note would leave LowestNote..HighestNote; nothing has changed then.
    bool Done = true;
    // The notes moved (0 when the selection holds none).
    int Moved = 0;
    // The first note that would have left the range, when refused.
    int Track = -1;
    int Step = -1;
};

// Moves every note (1..41) of the selection by semitones; rests, end marks and the values 42..254
// stay. Either every note moves or, when one would leave the range, none does.
TransposeResult TransposeBlock(TSongPatterns& patterns, const StepSelection& selection,
                               int semitones);

// The step of a track's first end mark within the song, or SongLength when it has none.
int TrackEnd(const TSongPatterns& patterns, int track);
// The greatest TrackEnd of the four tracks: where the longest track ends.
int SongEnd(const TSongPatterns& patterns);
