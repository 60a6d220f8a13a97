#pragma once
// A Standard MIDI File as the song's reader and writer see it: the header's format and division,
// and each track's events at absolute ticks, in file order. Only the events that a melody needs
// are kept; the reader passes over the others (aftertouch, pitch bend, system exclusive, other
// meta events) as the file's grammar says.

#include <cstdint>
#include <string>
#include <vector>

enum class TMidiEventKind : std::uint8_t {
    NoteOff,       // Channel, Data1 the key, Data2 the release velocity
    NoteOn,        // Channel, Data1 the key, Data2 the velocity (1..127: 0 is read as NoteOff)
    Controller,    // Channel, Data1 the controller, Data2 its value
    Program,       // Channel, Data1 the program (0..127; General MIDI's 1..128 less one)
    Tempo,         // Tempo in microseconds a quarter note
    TimeSignature, // Data1 the numerator, Data2 the denominator as a power of two
    TrackName,     // Text
    Instrument,    // Text, the instrument's name
};

struct TMidiEvent {
    std::uint64_t Tick = 0;
    TMidiEventKind Kind = TMidiEventKind::NoteOn;
    std::uint8_t Channel = 0; // 0..15, the file's count (channel 1 is 0)
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;
    std::uint32_t Tempo = 0;
    std::string Text;

    bool operator==(const TMidiEvent&) const = default;
};

struct TMidiTrack {
    std::vector<TMidiEvent> Events;
    // Where the track's end-of-track event stands; never before its last event.
    std::uint64_t EndTick = 0;

    bool operator==(const TMidiTrack&) const = default;
};

struct TMidiFile {
    // 0 (one track) or 1 (tracks side by side).
    std::uint16_t Format = 1;
    // Ticks a quarter note, or, with the top bit set, SMPTE frames a second (the negated upper
    // byte) and ticks a frame (the lower byte).
    std::uint16_t Division = 480;
    std::vector<TMidiTrack> Tracks;

    bool operator==(const TMidiFile&) const = default;
};
