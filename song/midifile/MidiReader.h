#pragma once
// Reading a Standard MIDI File of format 0 or 1 into its tracks' events (see MidiFile.h):
// chunks of other types are passed over, running status is honoured (also across meta and
// system-exclusive events, as most writers expect), a note-on of velocity 0 is a note-off.

#include "MidiEventHandler.h"
#include "MidiFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

// The largest MIDI file the programs read: a song of 250 steps takes a few kilobytes of one,
// and the largest files of whole orchestral works take a few megabytes.
inline constexpr std::size_t MaxMidiFileBytes = std::size_t{64} << 20;

// Why a file cannot be read, in words for the user: "a chunk at byte 14 is longer than the
// file", "track 2: a running status at byte 40 with no status before it".
class MidiFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file that bytes hold; raises MidiFileError when they are no Standard MIDI File of format
// 0 or 1, or a damaged one: a chunk longer than the file, fewer tracks than the header counts,
// an event that runs past its track's end, a variable-length number of more than four bytes, a
// running status with no status before it, a status byte that a file cannot hold.
TMidiFile ReadMidiFile(std::span<const std::uint8_t> bytes);

// The same reading, telling the file's events to handler as it goes instead of keeping them;
// what the handler was told before a MidiFileError is of no file.
void ScanMidiFile(std::span<const std::uint8_t> bytes, TMidiEventHandler& handler);
