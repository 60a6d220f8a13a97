#pragma once
// A file's events told one at a time, in file order, to whoever needs them: the reader tells
// them as it parses the bytes, and a file in memory tells its own. The import passes over a
// large file's bytes this way, so that it never holds a list of millions of events.

#include "MidiFile.h"

#include <cstdint>
#include <functional>

class TMidiEventHandler {
  public:
    TMidiEventHandler() = default;
    TMidiEventHandler(const TMidiEventHandler&) = delete;
    TMidiEventHandler& operator=(const TMidiEventHandler&) = delete;
    virtual ~TMidiEventHandler() = default;

    // Once, before the first track: the header's format and division (see TMidiFile).
    virtual void Header(std::uint16_t format, std::uint16_t division) = 0;
    // Each track in turn: its start, its events in order, then its end.
    virtual void TrackStart() = 0;
    virtual void Event(const TMidiEvent& event) = 0;
    // endTick: where the track's end-of-track event stands (see TMidiTrack).
    virtual void TrackEnd(std::uint64_t endTick) = 0;
};

// Something that tells a file's events to a handler, as often as it is asked: a file's bytes
// (ScanMidiFile in MidiReader.h) or a file in memory (TellMidiFile).
using TMidiEventSource = std::function<void(TMidiEventHandler&)>;

inline void TellMidiFile(const TMidiFile& file, TMidiEventHandler& handler) {
    handler.Header(file.Format, file.Division);
    for (const TMidiTrack& track : file.Tracks) {
        handler.TrackStart();
        for (const TMidiEvent& event : track.Events) {
            handler.Event(event);
        }
        handler.TrackEnd(track.EndTick);
    }
}
