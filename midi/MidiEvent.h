#pragma once
// One channel message that the editor acts on, as MIDI input hands it over: a key pressed or let
// go, or a controller moved. Every number is in MIDI's own range (0..127, channels 0..15).

#include <cstdint>

namespace midi {

enum class TEventKind { NoteOn, NoteOff, Control };

struct TMidiEvent {
    TEventKind Kind = TEventKind::NoteOn;
    int Channel = 0;
    // The key of a note, the controller's number of a Control.
    int Number = 0;
    // The velocity of a NoteOn (never 0: that is a NoteOff), the controller's value.
    int Value = 0;
    // When the input took the message from its source: steady clock, nanoseconds.
    std::int64_t ReceivedNs = 0;
};

// The steady clock now, in nanoseconds, as ReceivedNs counts it.
std::int64_t SteadyNowNs();

} // namespace midi
