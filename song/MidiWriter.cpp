/*
 * Serialises tracks of events into the bytes of a Standard MIDI File, held in memory.
 * MidiFileBytes writes the header, then takes each track in turn: Delta turns absolute ticks into
 * distances from the event before, and Event encodes what happens there. Everything goes into one
 * BigEndian buffer, where a track's length is filled in once its events are out. A channel, data
 * byte, tempo or tick distance that does not fit raises std::invalid_argument, and the caller then
 * gets no bytes.
 */
#include "MidiWriter.h"

#include <stdexcept>
#include <string>

namespace {

// The largest value that four groups of seven bits hold, which is as far as Number reaches.
constexpr std::uint64_t LongestDelta = 0x0FFFFFFF;

class BigEndian {
  public:
    // The array's fifth element is the literal's closing zero, which stays out of the file.
    void Tag(const char (&tag)[5]) { FBytes.insert(FBytes.end(), tag, tag + 4); }
    void U16(std::uint16_t value) { Put(value, 2); }
    void U32(std::uint32_t value) { Put(value, 4); }
    void Byte(std::uint8_t value) { FBytes.push_back(value); }
    void Bytes(const std::string& text) { FBytes.insert(FBytes.end(), text.begin(), text.end()); }
    // Seven bits a byte, most significant first, the top bit set on all but the last.
    void Number(std::uint64_t value) {
        // Starts at the highest of four groups and skips the empty ones, so value has to fit in 28
        // bits. 480 is 3 × 128 + 96 and becomes 0x83 0x60; 0 still gives one byte.
        int shift = 21;
        while (shift > 0 && (value >> shift) == 0)
            shift -= 7;
        for (; shift > 0; shift -= 7)
            Byte(static_cast<std::uint8_t>(0x80 | ((value >> shift) & 0x7F)));
        Byte(static_cast<std::uint8_t>(value & 0x7F));
    }
    std::size_t Size() const { return FBytes.size(); }
    // Writes value into the four bytes at offset.
    void PatchU32(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            FBytes[offset + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(value >> (8 * (3 - i)));
    }
    std::vector<std::uint8_t> Take() { return std::move(FBytes); }

  private:
    void Put(std::uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            FBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t> FBytes;
};

std::uint8_t DataByte(std::uint8_t value) {
    // A set top bit marks a status byte, so a larger value would be read as the start of another
    // event.
    if (value > 0x7F)
        throw std::invalid_argument("MIDI data byte " + std::to_string(value) + " is over 127");
    return value;
}

std::uint8_t Status(std::uint8_t kind, std::uint8_t channel) {
    if (channel > 15)
        throw std::invalid_argument("MIDI channel " + std::to_string(channel) + " is over 15");
    return static_cast<std::uint8_t>(kind | channel);
}

void Meta(BigEndian& out, std::uint8_t type, const std::string& data) {
    out.Byte(0xFF);
    out.Byte(type);
    out.Number(data.size());
    out.Bytes(data);
}

void Event(BigEndian& out, const TMidiEvent& event) {
    switch (event.Kind) {
    case TMidiEventKind::NoteOff:
    case TMidiEventKind::NoteOn:
    case TMidiEventKind::Controller:
        out.Byte(Status(event.Kind == TMidiEventKind::NoteOff  ? 0x80
                        : event.Kind == TMidiEventKind::NoteOn ? 0x90
                                                               : 0xB0,
                        event.Channel));
        out.Byte(DataByte(event.Data1));
        out.Byte(DataByte(event.Data2));
        break;
    case TMidiEventKind::Program:
        out.Byte(Status(0xC0, event.Channel));
        out.Byte(DataByte(event.Data1));
        break;
    case TMidiEventKind::Tempo:
        if (event.Tempo > 0xFFFFFF)
            throw std::invalid_argument("MIDI tempo " + std::to_string(event.Tempo) +
                                        " does not fit in three bytes");
        // The three bytes go most significant first: 500000 is 0x07A120 and gives 07 A1 20. A zero
        // byte among them survives, as the string carries its length.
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
    }
}

void Delta(BigEndian& out, std::uint64_t from, std::uint64_t to) {
    // The order is tested first because the unsigned difference would wrap round when to lies
    // before from.
    if (to < from || to - from > LongestDelta)
        throw std::invalid_argument("MIDI event at tick " + std::to_string(to) +
                                    " cannot follow one at tick " + std::to_string(from));
    out.Number(to - from);
}

} // namespace

std::vector<std::uint8_t> MidiFileBytes(const TMidiFile& file) {
    BigEndian out;
    out.Tag("MThd");
    out.U32(6);
    out.U16(file.Format);
    out.U16(static_cast<std::uint16_t>(file.Tracks.size()));
    out.U16(file.Division);
    for (const TMidiTrack& track : file.Tracks) {
        out.Tag("MTrk");
        const std::size_t sizeAt = out.Size();
        out.U32(0);
        // Ticks count from the start of each track, so the distance starts again at 0 here.
        std::uint64_t tick = 0;
        for (const TMidiEvent& event : track.Events) {
            Delta(out, tick, event.Tick);
            tick = event.Tick;
            Event(out, event);
        }
        // The end mark has a distance of its own, so an EndTick before the last event raises too.
        Delta(out, tick, track.EndTick);
        out.Byte(0xFF);
        out.Byte(0x2F);
        out.Byte(0);
        // The length leaves out the tag and the length field itself. A track without events and
        // with EndTick 0 holds 00 FF 2F 00, so its length is 4.
        out.PatchU32(sizeAt, static_cast<std::uint32_t>(out.Size() - sizeAt - 4));
    }
    return out.Take();
}
