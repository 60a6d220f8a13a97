#pragma once
// What the import needs to know of a whole file before it lays any note on a step, gathered in
// one pass over its events: each track's name, instrument, first programs, note counts and end,
// and the tempo changes of every track. It is small whatever the number of notes.

#include "MidiEventHandler.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr int MidiChannelCount = 16;

struct TMidiTrackOutline {
    // The first track name and instrument name that hold more than spaces and NULs, without
    // them; empty when there is none.
    std::string Name;
    std::string Instrument;
    // Each channel's first program change, -1 where it has none.
    std::array<int, MidiChannelCount> FirstProgram = [] {
        std::array<int, MidiChannelCount> none{};
        none.fill(-1);
        return none;
    }();
    // The channel of the first program change or controller, 0 where there is none.
    int FirstChannel = 0;
    // Each channel's note-ons of velocity 1..127.
    std::array<int, MidiChannelCount> Notes{};
    std::uint64_t EndTick = 0;
};

struct TMidiOutline {
    std::uint16_t Format = 1;
    std::uint16_t Division = 480;
    // (tick, microseconds a quarter note), track after track in file order.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> TempoChanges;
    std::vector<TMidiTrackOutline> Tracks;
};

// The outline of the file that events tells, raising what it raises.
TMidiOutline OutlineMidi(const TMidiEventSource& events);
TMidiOutline OutlineMidi(const TMidiFile& file);
