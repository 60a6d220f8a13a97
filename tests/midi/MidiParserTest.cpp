// The MIDI bytes a source may send, good and bad, and the messages the parser makes of them.
#include "MidiParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using midi::TEventKind;
using midi::TMidiEvent;
using midi::TMidiParser;

// An event as text: "on 0 60 100", "off 0 60", "cc 0 64 127".
std::string Text(const TMidiEvent& e) {
    // Text joins the fields with single blanks, so a case compares Kind, Channel, Number and Value
    // in one string and a mismatch prints both sides readably.
    switch (e.Kind) {
    case TEventKind::NoteOn:
        return "on " + std::to_string(e.Channel) + " " + std::to_string(e.Number) + " " +
               std::to_string(e.Value);
    // A note-off's Value is left out of its text, so the cases below do not check what it holds.
    case TEventKind::NoteOff:
        return "off " + std::to_string(e.Channel) + " " + std::to_string(e.Number);
    case TEventKind::Control:
        return "cc " + std::to_string(e.Channel) + " " + std::to_string(e.Number) + " " +
               std::to_string(e.Value);
    }
    // Reached only by a Kind outside the three above; no case expects "?", so such an event fails
    // its row.
    return "?";
}

// Feeds packets in turn, each ended as a JACK event ends.
std::vector<std::string> Parse(const std::vector<std::vector<std::uint8_t>>& packets) {
    // One parser takes all packets of a case, so state can pass from packet to packet; a new one
    // for each call keeps the cases apart.
    TMidiParser parser;
    std::vector<std::string> events;
    for (const auto& packet : packets) {
        parser.Feed(packet.data(), packet.size(), 0,
                    [&](const TMidiEvent& e) { events.push_back(Text(e)); });
        // Ending a packet has to leave the running status in force: after {0x90, 60, 100} the
        // packet {62, 90} must still give "on 0 62 90".
        parser.EndPacket();
    }
    return events;
}

// Events is the whole expected output, so an extra event fails a row just as a missing one does.
struct Case {
    const char* Name;
    std::vector<std::vector<std::uint8_t>> Packets;
    std::vector<std::string> Events;
};

} // namespace

// The low four bits of a channel status are the channel: 0x8F is a note-off on 15, 0xB3 a
// controller on 3. In the lost-byte row 60 and 100 make a note, 62 pairs with 64, and the last 100
// waits for a partner.
TEST(MidiParserTest, MessagesGoodAndBad) {
    const Case cases[] = {
        {"note on and off on any channel",
         {{0x90, 60, 100}, {0x8F, 61, 0}, {0x95, 62, 1}},
         {"on 0 60 100", "off 15 61", "on 5 62 1"}},
        {"velocity 0 is a note-off", {{0x90, 60, 0}}, {"off 0 60"}},
        {"running status within a packet",
         {{0x90, 60, 100, 62, 0, 64, 90}},
         {"on 0 60 100", "off 0 62", "on 0 64 90"}},
        {"running status across packets",
         {{0x90, 60, 100}, {62, 90}},
         {"on 0 60 100", "on 0 62 90"}},
        {"a controller, the sustain pedal", {{0xB3, 64, 127}}, {"cc 3 64 127"}},
        {"real-time bytes inside a message change nothing",
         {{0x90, 0xF8, 60, 0xFE, 100}},
         {"on 0 60 100"}},
        {"SysEx is skipped and ends the running status",
         {{0x90, 60, 100}, {0xF0, 0x7E, 0x10, 0x01, 0xF7}, {61, 100}, {0x90, 61, 100}},
         {"on 0 60 100", "on 0 61 100"}},
        {"SysEx without its end, then a note", {{0xF0, 1, 2, 3}, {0x90, 65, 70}}, {"on 0 65 70"}},
        {"a truncated message is dropped", {{0x90, 60}, {0x91, 61, 50}}, {"on 1 61 50"}},
        {"a status cut short by the next status", {{0x90, 60, 0x80, 60, 0}}, {"off 0 60"}},
        {"data without any status", {{60, 100, 61}}, {}},
        {"program change and pitch bend are ignored, the lengths kept",
         {{0xC0, 5, 0x90, 60, 1}, {0xE0, 0, 64, 0x90, 61, 1}},
         {"on 0 60 1", "on 0 61 1"}},
        {"system common messages skip their data",
         {{0xF2, 0x10, 0x20, 0xF3, 60, 0x90, 60, 9}},
         {"on 0 60 9"}},
        {"a lost byte under running status shifts what follows, never out of range",
         {{0x90, 60, 100, 62, /* lost: 100 */ 64, 100}},
         {"on 0 60 100", "on 0 62 64"}},
        {"an empty packet", {{}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.Packets), c.Events) << c.Name;
    }
}

TEST(MidiParserTest, RandomBytesGiveOnlyMessagesInRange) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20270103);
    TMidiParser parser;
    int events = 0;
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 11, so empty packets come up too.
        std::vector<std::uint8_t> packet(random() % 12);
        for (std::uint8_t& byte : packet) {
            byte = static_cast<std::uint8_t>(random());
        }
        parser.Feed(packet.data(), packet.size(), 0, [&](const TMidiEvent& e) {
            ++events;
            EXPECT_GE(e.Channel, 0);
            EXPECT_LE(e.Channel, 15);
            EXPECT_GE(e.Number, 0);
            EXPECT_LE(e.Number, 127);
            EXPECT_GE(e.Value, 0);
            EXPECT_LE(e.Value, 127);
            // A note-on of velocity 0 must arrive as a note-off, so here 0 is out of range.
            if (e.Kind == TEventKind::NoteOn) {
                EXPECT_GT(e.Value, 0);
            }
        });
        // Only rounds 0, 3, 6 and so on end the packet; in the others an unfinished message runs
        // on into the next Feed.
        if (round % 3 == 0) {
            parser.EndPacket();
        }
    }
    // The range checks run inside the callback, so a parser that reported nothing would pass
    // without this.
    EXPECT_GT(events, 0) << "random bytes hold some messages";
}
