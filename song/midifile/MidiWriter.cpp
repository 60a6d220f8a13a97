/*
 * Turns a file held as events into its bytes. MidiFileBytes writes the header, then builds each
 * track's events in a buffer of its own, because the chunk's length stands before them. Events
 * hold absolute ticks, and Delta turns them into the gaps that the format stores, so each track
 * must be in tick order. Values that do not fit raise an exception on the way, and no bytes are
 * returned.
 */
#include "MidiWriter.h"

#include "ByteWriter.h"

#include <stdexcept>
#include <string>

namespace {

// The most that four bytes of seven bits can hold, 28 bits.
constexpr std::uint64_t LongestDelta = 0x0FFFFFFF;

// Seven bits a byte, most significant first, the top bit set on all but the last.
void Number(platform::ByteWriter& out, std::uint64_t value) {
    // Starts at the highest of four groups and skips those that are empty. For 480 the shift falls
    // to 7, giving 0x83 and then 0x60; for 0 it falls to 0 and one zero byte is written.
    int shift = 21;
    while (shift > 0 && (value >> shift) == 0) {
        shift -= 7;
    }
    for (; shift > 0; shift -= 7) {
        out.U8(static_cast<std::uint8_t>(0x80 | ((value >> shift) & 0x7F)));
    }
    out.U8(static_cast<std::uint8_t>(value & 0x7F));
}

std::uint8_t DataByte(std::uint8_t value) {
    // A byte with its top bit set would be read as a status.
    if (value > 0x7F) {
        throw std::invalid_argument("MIDI data byte " + std::to_string(value) + " is over 127");
    }
    return value;
}

std::uint8_t Status(std::uint8_t kind, std::uint8_t channel) {
    // A larger channel would spill into the kind: 0x80 with channel 16 makes 0x90, a note-on.
    if (channel > 15) {
        throw std::invalid_argument("MIDI channel " + std::to_string(channel) + " is over 15");
    }
    return static_cast<std::uint8_t>(kind | channel);
}

void Meta(platform::ByteWriter& out, std::uint8_t type, const std::string& data) {
    out.U8(0xFF);
    out.U8(type);
    Number(out, data.size());
    out.Bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

void Event(platform::ByteWriter& out, const TMidiEvent& event) {
    switch (event.Kind) {
    case TMidiEventKind::NoteOff:
    case TMidiEventKind::NoteOn:
    case TMidiEventKind::Controller:
        out.U8(Status(event.Kind == TMidiEventKind::NoteOff  ? 0x80
                      : event.Kind == TMidiEventKind::NoteOn ? 0x90
                                                             : 0xB0,
                      event.Channel));
        out.U8(DataByte(event.Data1));
        out.U8(DataByte(event.Data2));
        break;
    case TMidiEventKind::Program:
        out.U8(Status(0xC0, event.Channel));
        out.U8(DataByte(event.Data1));
        break;
    case TMidiEventKind::Tempo:
        if (event.Tempo > 0xFFFFFF) {
            throw std::invalid_argument("MIDI tempo " + std::to_string(event.Tempo) +
                                        " does not fit in three bytes");
        }
        // The braces build the string from single chars, so a zero byte is kept as data. A tempo
        // of 400000 becomes 0x06 0x1A 0x80.
        Meta(out, 0x51,
             {static_cast<char>(event.Tempo >> 16), static_cast<char>(event.Tempo >> 8),
              static_cast<char>(event.Tempo)});
        break;
    case TMidiEventKind::TimeSignature:
        // 24 MIDI clocks a metronome click, eight 32nd notes a quarter.
        Meta(out, 0x58, {static_cast<char>(event.Data1), static_cast<char>(event.Data2), 24, 8});
        break;
    case TMidiEventKind::TrackName:
        Meta(out, 0x03, event.Text);
        break;
    case TMidiEventKind::Instrument:
        Meta(out, 0x04, event.Text);
        break;
    }
}

void Delta(platform::ByteWriter& out, std::uint64_t from, std::uint64_t to) {
    // The order is tested first, since the unsigned subtraction would wrap for an event that
    // stands before the last.
    if (to < from || to - from > LongestDelta) {
        throw std::invalid_argument("MIDI event at tick " + std::to_string(to) +
                                    " cannot follow one at tick " + std::to_string(from));
    }
    Number(out, to - from);
}

} // namespace

std::vector<std::uint8_t> MidiFileBytes(const TMidiFile& file) {
    platform::ByteWriter out;
    out.Tag("MThd");
    out.U32BE(6);
    out.U16BE(file.Format);
    out.U16BE(static_cast<std::uint16_t>(file.Tracks.size()));
    out.U16BE(file.Division);
    for (const TMidiTrack& track : file.Tracks) {
        platform::ByteWriter events;
        std::uint64_t tick = 0;
        for (const TMidiEvent& event : track.Events) {
            Delta(events, tick, event.Tick);
            tick = event.Tick;
            Event(events, event);
        }
        // The end-of-track event has a delta too, so silence after the last event is kept, and an
        // EndTick before that event raises.
        Delta(events, tick, track.EndTick);
        events.U8(0xFF);
        events.U8(0x2F);
        events.U8(0);
        out.Tag("MTrk");
        out.U32BE(static_cast<std::uint32_t>(events.Size()));
        out.Bytes(events.View().data(), events.Size());
    }
    return out.Take();
}
