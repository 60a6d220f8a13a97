#pragma once
// A Standard MIDI File as the song's reader and writer see it: the header's format and division,
// and each track's events at absolute ticks, in file order. Only the events that a melody needs
// are kept; the reader passes over the others (aftertouch, pitch bend, system exclusive, other
// meta events) as the file's grammar says.

#include <cstdint>
#include <memory>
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

// The text of an event, held out of line: few events have one, and a file of a few megabytes
// holds millions of events, each of which would otherwise carry a whole std::string. It reads
// as a const std::string.
class TMidiText {
  public:
    TMidiText() = default;
    TMidiText(std::string text)
        : FText(text.empty() ? nullptr : std::make_unique<std::string>(std::move(text))) {}
    TMidiText(const char* text) : TMidiText(std::string(text)) {}
    TMidiText(const TMidiText& other) : TMidiText(other.Get()) {}
    TMidiText(TMidiText&&) noexcept = default;
    TMidiText& operator=(const TMidiText& other) {
        *this = TMidiText(other);
        return *this;
    }
    TMidiText& operator=(TMidiText&&) noexcept = default;
    ~TMidiText() = default;

    const std::string& Get() const {
        static const std::string empty;
        return FText ? *FText : empty;
    }
    operator const std::string&() const { return Get(); }
    template <typename Iterator> void assign(Iterator first, Iterator last) {
        *this = TMidiText(std::string(first, last));
    }
    bool empty() const { return Get().empty(); }
    std::size_t size() const { return Get().size(); }
    bool operator==(const TMidiText& other) const { return Get() == other.Get(); }

  private:
    std::unique_ptr<std::string> FText;
};

struct TMidiEvent {
    std::uint64_t Tick = 0;
    TMidiEventKind Kind = TMidiEventKind::NoteOn;
    std::uint8_t Channel = 0; // 0..15, the file's count (channel 1 is 0)
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;
    std::uint32_t Tempo = 0;
    TMidiText Text;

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
