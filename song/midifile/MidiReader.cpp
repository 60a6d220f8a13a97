/*
 * Walks the chunks of a MIDI file held in memory and tells a handler the header first, then the
 * tracks one after another. ScanMidiFile checks each chunk's size against the bytes left and gives
 * ScanTrack a Cursor over that chunk's body alone, so an event cannot read on into the next chunk.
 * ReadMidiFile makes the same walk with a TCollector, which stores what it is told. Errors are
 * found as the walk goes, so a handler may already have been told whole tracks when MidiFileError
 * is raised.
 */
#include "MidiReader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// The bytes of one chunk, read forward; every failure names the byte where it was found, counted
// from the file's start.
class Cursor {
  public:
    // The base is where the bytes start in the file, so that Offset counts from the file's start;
    // where is put before every message, such as "track 2: ".
    Cursor(std::span<const std::uint8_t> bytes, std::size_t base, std::string where)
        : FBytes(bytes), FBase(base), FWhere(std::move(where)) {}

    bool AtEnd() const { return FAt >= FBytes.size(); }
    std::size_t Offset() const { return FBase + FAt; }

    std::uint8_t Byte() {
        if (AtEnd()) {
            Fail("an event runs past the end of its track");
        }
        return FBytes[FAt++];
    }
    std::uint8_t Peek() const {
        if (AtEnd()) {
            Fail("an event runs past the end of its track");
        }
        return FBytes[FAt];
    }

    // Reads seven bits a byte, most significant first, until a byte has its top bit clear. The
    // bytes 0x83 0x60 give 3 * 128 + 96 = 480. Four bytes hold at most 28 bits, so the value
    // cannot overflow.
    std::uint32_t Number() {
        const std::size_t start = Offset();
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t byte = Byte();
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        Fail("a variable-length number at byte " + std::to_string(start) +
             " is longer than four bytes");
    }

    std::span<const std::uint8_t> Take(std::size_t size) {
        // FAt never passes the size, so the subtraction cannot wrap, whereas FAt + size might on a
        // narrow size_t.
        if (size > FBytes.size() - FAt) {
            Fail("an event runs past the end of its track");
        }
        const std::span<const std::uint8_t> taken = FBytes.subspan(FAt, size);
        FAt += size;
        return taken;
    }

    [[noreturn]] void Fail(const std::string& problem) const {
        throw MidiFileError(FWhere + problem);
    }

  private:
    std::span<const std::uint8_t> FBytes;
    std::size_t FBase;
    std::string FWhere;
    std::size_t FAt = 0;
};

// The caller must have checked that size bytes, at most four, stand from at on.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

std::string Hex(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// Channel messages take two data bytes, but for program change and channel pressure.
int DataBytes(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Tells one track from its start to its end. The cursor is a copy of its own, so how far it gets
// does not matter to the caller, which steps by the chunk's size.
void ScanTrack(Cursor in, TMidiEventHandler& handler) {
    handler.TrackStart();
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!in.AtEnd()) {
        // The delta is added before the event is looked at, so the time of events that are passed
        // over still counts towards later ones.
        tick += in.Number();
        const std::size_t at = in.Offset();
        // Only peeked at, since under running status this is already the first data byte, which
        // the loop below must read again.
        std::uint8_t status = in.Peek();
        if (status < 0x80) {
            if (running == 0) {
                in.Fail("a running status at byte " + std::to_string(at) +
                        " with no status before it");
            }
            status = running;
        } else {
            in.Byte();
        }
        if (status == 0xFF) {
            const std::uint8_t type = in.Byte();
            const std::span<const std::uint8_t> data = in.Take(in.Number());
            if (type == 0x2F) {
                // Bytes after the end-of-track event are ignored, and its own delta counts in the
                // track's length.
                handler.TrackEnd(tick);
                return;
            }
            TMidiEvent event;
            event.Tick = tick;
            if (type == 0x03) {
                event.Kind = TMidiEventKind::TrackName;
                event.Text.assign(data.begin(), data.end());
            } else if (type == 0x04) {
                event.Kind = TMidiEventKind::Instrument;
                event.Text.assign(data.begin(), data.end());
            } else if (type == 0x51 && data.size() >= 3) {
                event.Kind = TMidiEventKind::Tempo;
                // Three bytes of microseconds a quarter note: 0x06 0x1A 0x80 is 400000.
                event.Tempo = BigEndian(data, 0, 3);
            } else if (type == 0x58 && data.size() >= 2) {
                event.Kind = TMidiEventKind::TimeSignature;
                event.Data1 = data[0];
                event.Data2 = data[1];
            } else {
                // Other meta events, and tempo or time signature events too short to use, are
                // skipped; Take has already moved past their data.
                continue;
            }
            handler.Event(event);
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            // The length must be read and stepped over even though nothing is told, or the data
            // would be taken for events.
            in.Take(in.Number());
            continue;
        }
        if (status >= 0xF0) {
            in.Fail("byte " + std::to_string(at) + " holds the status " + Hex(status) +
                    ", which a file cannot hold");
        }
        // Set only for channel messages, below the meta and system-exclusive branches, so those
        // leave the running status as it was.
        running = status;
        std::uint8_t data[2] = {0, 0};
        for (int i = 0; i < DataBytes(status); ++i) {
            const std::size_t dataAt = in.Offset();
            data[i] = in.Byte();
            // A top bit here means a status byte stands where data was due, so the message was cut
            // short.
            if (data[i] > 0x7F) {
                in.Fail("the data byte at byte " + std::to_string(dataAt) + " has its top bit set");
            }
        }
        TMidiEvent event;
        event.Tick = tick;
        event.Channel = status & 0x0F;
        event.Data1 = data[0];
        event.Data2 = data[1];
        switch (status & 0xF0) {
        case 0x80:
            event.Kind = TMidiEventKind::NoteOff;
            break;
        case 0x90:
            // Many writers release notes by a note-on of velocity 0, which spares a status byte
            // under running status.
            event.Kind = data[1] == 0 ? TMidiEventKind::NoteOff : TMidiEventKind::NoteOn;
            break;
        case 0xB0:
            event.Kind = TMidiEventKind::Controller;
            break;
        case 0xC0:
            event.Kind = TMidiEventKind::Program;
            break;
        default:
            // Key pressure, channel pressure and pitch bend are not told, but their data bytes
            // have been read, so the cursor stands at the next delta.
            continue;
        }
        handler.Event(event);
    }
    // A track without its end-of-track event ends with its last event.
    handler.TrackEnd(tick);
}

// Keeps what it is told as a file in memory.
class TCollector : public TMidiEventHandler {
  public:
    explicit TCollector(TMidiFile& file) : FFile(file) {}

    void Header(std::uint16_t format, std::uint16_t division) override {
        FFile.Format = format;
        FFile.Division = division;
    }
    void TrackStart() override { FFile.Tracks.emplace_back(); }
    void Event(const TMidiEvent& event) override { FFile.Tracks.back().Events.push_back(event); }
    void TrackEnd(std::uint64_t endTick) override { FFile.Tracks.back().EndTick = endTick; }

  private:
    TMidiFile& FFile;
};

} // namespace

void ScanMidiFile(std::span<const std::uint8_t> bytes, TMidiEventHandler& handler) {
    // Eight bytes are a chunk's head, its type and size; the size test comes first so that the
    // comparison has four bytes to read.
    if (bytes.size() < 8 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) {
        throw MidiFileError("it is not a Standard MIDI File: it does not begin with \"MThd\"");
    }
    std::size_t tracksPromised = 0;
    std::size_t tracksRead = 0;
    std::size_t at = 0;
    bool header = true;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            throw MidiFileError("the file ends within the head of a chunk at byte " +
                                std::to_string(at));
        }
        const std::uint32_t size = BigEndian(bytes, at + 4, 4);
        // The head was found whole just above, so the subtraction cannot wrap.
        if (size > bytes.size() - at - 8) {
            throw MidiFileError("the chunk at byte " + std::to_string(at) +
                                " is longer than the file");
        }
        const std::span<const std::uint8_t> body = bytes.subspan(at + 8, size);
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at), 4);
        // The first chunk is the header, by the test at the top; a later "MThd" chunk is passed
        // over like one of unknown type.
        if (header) {
            // A longer header is accepted, and its bytes after the sixth are ignored.
            if (size < 6) {
                throw MidiFileError("the header chunk holds " + std::to_string(size) +
                                    " bytes, fewer than the 6 it needs");
            }
            const auto format = static_cast<std::uint16_t>(BigEndian(body, 0, 2));
            tracksPromised = BigEndian(body, 2, 2);
            const auto division = static_cast<std::uint16_t>(BigEndian(body, 4, 2));
            if (format > 1) {
                throw MidiFileError("it is of format " + std::to_string(format) +
                                    "; only formats 0 and 1 hold one song");
            }
            // The first test refuses a division of 0 or 0x8000. The second refuses one in frames a
            // second (top bit set) whose low byte, the ticks a frame, is 0: 0xE700 fails, 0xE728
            // passes.
            if ((division & 0x7FFF) == 0 || (division & 0x80FF) == 0x8000) {
                throw MidiFileError("its header gives no ticks to count time in");
            }
            handler.Header(format, division);
            header = false;
        } else if (type == "MTrk" && tracksRead < tracksPromised) {
            ++tracksRead;
            // Track chunks beyond the header's count do not get here and are skipped by size.
            // Messages count tracks from 1, as tracksRead was raised first.
            ScanTrack(Cursor(body, at + 8, "track " + std::to_string(tracksRead) + ": "), handler);
        }
        at += 8 + static_cast<std::size_t>(size);
    }
    if (tracksRead < tracksPromised) {
        throw MidiFileError("its header counts " + std::to_string(tracksPromised) +
                            " tracks, but the file holds " + std::to_string(tracksRead));
    }
}

TMidiFile ReadMidiFile(std::span<const std::uint8_t> bytes) {
    TMidiFile file;
    TCollector collector(file);
    // A failed scan raises through here, so a partly read file is never returned.
    ScanMidiFile(bytes, collector);
    return file;
}
