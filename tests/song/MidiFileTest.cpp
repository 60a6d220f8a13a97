// The Standard MIDI File reader and writer on their own: the file's numbers, events read back as
// written, the grammar's corners (running status, note-on of velocity 0, system exclusive,
// chunks of other types), and damaged files refused with their problem named.

#include "MidiReader.h"
#include "MidiWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the parts in the order given; an empty part adds nothing, so a case can list a chunk
// without worrying about its size.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Builds the 14 bytes of a header chunk, numbers with their high byte first. The byte positions in
// the expected messages further down rest on this length: the first chunk after the header starts
// at byte 14, and its body at byte 22, past four bytes of type and four of size.
Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division = 96) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            static_cast<std::uint8_t>(format >> 8),
            static_cast<std::uint8_t>(format),
            static_cast<std::uint8_t>(tracks >> 8),
            static_cast<std::uint8_t>(tracks),
            static_cast<std::uint8_t>(division >> 8),
            static_cast<std::uint8_t>(division)};
}

// Takes the type as an array of five chars, so a literal that is not four letters long does not
// compile. The fifth char is the closing zero, which the copy of type to type + 4 leaves out. The
// size written is the body's real one, so cases that need a false size spell out their bytes
// instead.
Bytes Chunk(const char (&type)[5], const Bytes& body) {
    const auto size = static_cast<std::uint32_t>(body.size());
    Bytes chunk(type, type + 4);
    // Writes the size high byte first: a body of 300 bytes gives 0, 0, 1, 44. The shift must be
    // signed, as the loop ends when it falls from 0 to -8.
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<std::uint8_t>(size >> shift));
    }
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Keeps the kind and the velocity apart: a note-off may carry any velocity, and the caller, not
// this helper, says which kind a velocity of 0 goes with.
TMidiEvent Note(std::uint64_t tick, bool on, std::uint8_t channel, std::uint8_t key,
                std::uint8_t velocity) {
    TMidiEvent event;
    event.Tick = tick;
    event.Kind = on ? TMidiEventKind::NoteOn : TMidiEventKind::NoteOff;
    event.Channel = channel;
    event.Data1 = key;
    event.Data2 = velocity;
    return event;
}

} // namespace

// The standard's own examples of variable-length numbers, as the delta time of one event.
TEST(MidiWriter, WritesDeltaTimesAsVariableLengthNumbers) {
    // Each byte holds seven bits, the highest first, with the top bit set on all but the last.
    // 0x2000 is 64 * 128 + 0, hence 0xC0, 0x00. The cases sit on both sides of the steps from one
    // byte to two, two to three and three to four; 0x0FFFFFFF is the largest number that four
    // bytes hold.
    const struct {
        std::uint64_t Delta;
        Bytes Number;
    } cases[] = {
        {0x00, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        TMidiFile file;
        // The track ends on the tick of its one event, so the end-of-track event has a delta of 0
        // and the number under test is the only one that changes.
        file.Tracks.push_back({{Note(c.Delta, true, 0, 60, 1)}, c.Delta});
        const Bytes expected =
            Concat({Header(1, 1, 480),
                    Chunk("MTrk", Concat({c.Number, {0x90, 60, 1}, {0x00, 0xFF, 0x2F, 0x00}}))});
        // Checked in both directions against the same bytes, so a mistake shared by writer and
        // reader cannot cancel out. The file keeps its default format and division, which the
        // expected header spells as 1 and 480.
        EXPECT_EQ(MidiFileBytes(file), expected) << "delta " << c.Delta;
        EXPECT_EQ(ReadMidiFile(expected), file) << "delta " << c.Delta;
    }
}

TEST(MidiWriter, RefusesWhatTheFileCannotSay) {
    // Each track breaks one rule and keeps the others. In the first, the end at 10 covers both
    // events, so just their order is wrong; 0x10000000 is one more than the largest four-byte
    // delta. A status byte has four bits for the channel, and a key of 128 would set the top bit
    // that marks a status.
    const struct {
        const char* What;
        TMidiTrack Track;
    } cases[] = {
        {"an event before the one ahead of it",
         {{Note(10, true, 0, 60, 1), Note(9, false, 0, 60, 0)}, 10}},
        {"an end before the last event", {{Note(10, true, 0, 60, 1)}, 9}},
        {"a delta past four bytes", {{Note(0x10000000, true, 0, 60, 1)}, 0x10000000}},
        {"a channel over 15", {{Note(0, true, 16, 60, 1)}, 0}},
        {"a key over 127", {{Note(0, true, 0, 128, 1)}, 0}},
    };
    for (const auto& c : cases) {
        TMidiFile file;
        file.Tracks.push_back(c.Track);
        EXPECT_THROW(MidiFileBytes(file), std::invalid_argument) << c.What;
    }
}

TEST(MidiReader, ReadsBackEveryKindOfEventAsWritten) {
    TMidiFile file;
    file.Format = 1;
    // The high byte 0xE7 is -25 as a signed byte, which marks time counted in frames; the low byte
    // 0x28 is the 40 ticks. The number must come back as it is, not turned into ticks a quarter
    // note.
    file.Division = 0xE728; // 25 frames a second, 40 ticks a frame
    TMidiTrack first;
    TMidiEvent name;
    name.Kind = TMidiEventKind::TrackName;
    // Seven bytes: five of ASCII and the two of one UTF-8 letter. Text has to pass through byte
    // for byte.
    name.Text = std::string("tune \xC3\xA4", 7);
    TMidiEvent tempo;
    tempo.Tick = 5;
    tempo.Kind = TMidiEventKind::Tempo;
    // The largest tempo that fits the three bytes a file has for it.
    tempo.Tempo = 0xFFFFFF;
    TMidiEvent meter;
    meter.Tick = 5;
    meter.Kind = TMidiEventKind::TimeSignature;
    // The standard stores the lower number of a meter as a power of two, so 6 and 3 stand for 6/8.
    meter.Data1 = 6;
    meter.Data2 = 3;
    first.Events = {name, tempo, meter};
    // Lies well past the last event at tick 5: a track's end is a value of its own and must not
    // shrink to the tick of its last event.
    first.EndTick = 700;
    TMidiTrack second;
    TMidiEvent program;
    program.Kind = TMidiEventKind::Program;
    program.Channel = 15;
    program.Data1 = 127;
    // Copied for its channel 15 and tick; kind and both data bytes are then replaced.
    TMidiEvent pan = program;
    pan.Kind = TMidiEventKind::Controller;
    pan.Data1 = 10;
    pan.Data2 = 0;
    TMidiEvent instrument;
    instrument.Kind = TMidiEventKind::Instrument;
    instrument.Text = "Fretless";
    // Takes keys and velocities to their limits. The note-off with velocity 64 must not come back
    // with velocity 0, and the two events on tick 300 must keep their order, off before on. Below,
    // an empty track is added to show that it is written and read as a track too.
    second.Events = {instrument,
                     program,
                     pan,
                     Note(0, true, 15, 0, 127),
                     Note(300, false, 15, 0, 64),
                     Note(300, true, 15, 127, 1)};
    second.EndTick = 300;
    file.Tracks = {first, second, TMidiTrack{}};
    EXPECT_EQ(ReadMidiFile(MidiFileBytes(file)), file);
}

TEST(MidiReader, FollowsTheGrammarOfTrackEvents) {
    const TMidiEvent on = Note(0, true, 2, 60, 90);
    TMidiEvent named;
    named.Tick = 4;
    named.Kind = TMidiEventKind::TrackName;
    named.Text = "x";
    // File bytes against the events they should give. In the first case, 10, 60, 0 is a delta of
    // 10 and two data bytes under the status 0x92 before it: velocity 0 makes it a note-off at
    // tick 10. Passed-over events must still be measured rightly: 0xD2 has one data byte where
    // 0xA2 and 0xE2 have two, and a wrong count would read the following note from the wrong byte.
    const struct {
        const char* What;
        Bytes File;
        std::vector<TMidiEvent> Events;
        std::uint64_t End;
    } cases[] = {
        {"running status, and a note-on of velocity 0 as a note-off",
         Concat({Header(0, 1),
                 Chunk("MTrk", {0, 0x92, 60, 90, 10, 60, 0, 0, 62, 5, 0, 0xFF, 0x2F, 0})}),
         {on, Note(10, false, 2, 60, 0), Note(10, true, 2, 62, 5)},
         10},
        {"running status kept across meta and system-exclusive events",
         Concat({Header(0, 1),
                 Chunk("MTrk", {0,    0x92, 60,   90, 4, 0xFF, 0x03, 1, 'x', 0,    0xF0, 2, 1,
                                0xF7, 0,    0xF7, 1,  5, 0,    60,   0, 0,   0xFF, 0x2F, 0})}),
         {on, named, Note(4, false, 2, 60, 0)},
         4},
        {"aftertouch, pitch bend, pressure and other meta events passed over",
         Concat({Header(1, 1),
                 Chunk("MTrk", {0,    0xA2, 60,  1,   0, 0xE2, 0,  64, 0, 0xD2, 7,    0, 0xFF,
                                0x01, 2,    'h', 'i', 0, 0x92, 60, 90, 3, 0xFF, 0x2F, 0})}),
         {on},
         3},
        {"chunks of other types passed over, even between tracks",
         Concat({Header(1, 1), Chunk("XFIH", {1, 2, 3}),
                 Chunk("MTrk", {0, 0x92, 60, 90, 0, 0xFF, 0x2F, 0}), Chunk("XFKM", {})}),
         {on},
         0},
        {"a track without its end-of-track event ends with its last event",
         Concat({Header(1, 1), Chunk("MTrk", {0x81, 0, 0x92, 60, 90})}),
         {Note(128, true, 2, 60, 90)},
         128},
        {"bytes after the end-of-track event are not events",
         Concat({Header(1, 1), Chunk("MTrk", {0, 0xFF, 0x2F, 0, 0x55, 0x55})}),
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TMidiFile file = ReadMidiFile(c.File);
        // Fatal, because the next lines index the first track. It also shows that chunks of other
        // types are not counted as tracks.
        ASSERT_EQ(file.Tracks.size(), 1u) << c.What;
        EXPECT_EQ(file.Tracks[0].Events, c.Events) << c.What;
        EXPECT_EQ(file.Tracks[0].EndTick, c.End) << c.What;
    }
}

TEST(MidiReader, RefusesDamagedFilesNamingTheProblem) {
    // A whole track body: delta 0 and the end-of-track event. Cases that use it have their damage
    // elsewhere, in the header or a chunk's head.
    const Bytes end = {0, 0xFF, 0x2F, 0};
    // Positions count from the file's first byte and tracks from 1. A lone track's body starts at
    // byte 22, so in {0, 0x90, 60, 0x80, 0} the bad data byte is byte 25. An overlong number is
    // named by its first byte. The division 0xE700 is not zero as a whole, but its low byte, the
    // ticks a frame, is.
    const struct {
        const char* What;
        Bytes File;
        std::string Message;
    } cases[] = {
        {"a sound file",
         {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "it is not a Standard MIDI File: it does not begin with \"MThd\""},
        {"nothing", {}, "it is not a Standard MIDI File: it does not begin with \"MThd\""},
        {"a short header", Concat({Chunk("MThd", {0, 1, 0, 1})}),
         "the header chunk holds 4 bytes, fewer than the 6 it needs"},
        {"a header longer than the file",
         {'M', 'T', 'h', 'd', 0, 0, 0, 7, 0, 1, 0, 1, 0, 96},
         "the chunk at byte 0 is longer than the file"},
        {"a track longer than the file",
         Concat({Header(1, 1), {'M', 'T', 'r', 'k', 0, 0, 1, 0}, end}),
         "the chunk at byte 14 is longer than the file"},
        {"a chunk's head cut off", Concat({Header(1, 1), {'M', 'T', 'r'}}),
         "the file ends within the head of a chunk at byte 14"},
        {"fewer tracks than the header counts", Concat({Header(1, 3), Chunk("MTrk", end)}),
         "its header counts 3 tracks, but the file holds 1"},
        {"format 2", Concat({Header(2, 1), Chunk("MTrk", end)}),
         "it is of format 2; only formats 0 and 1 hold one song"},
        {"no ticks a quarter note", Concat({Header(0, 1, 0), Chunk("MTrk", end)}),
         "its header gives no ticks to count time in"},
        {"no ticks a frame", Concat({Header(0, 1, 0xE700), Chunk("MTrk", end)}),
         "its header gives no ticks to count time in"},
        {"a running status with nothing before it",
         Concat({Header(1, 2), Chunk("MTrk", end), Chunk("MTrk", {0, 60, 90})}),
         "track 2: a running status at byte 35 with no status before it"},
        {"a running status after a track's first meta event only",
         Concat({Header(0, 1), Chunk("MTrk", {0, 0xFF, 0x03, 0, 0, 60, 90})}),
         "track 1: a running status at byte 27 with no status before it"},
        {"a delta time of five bytes",
         Concat({Header(0, 1), Chunk("MTrk", {0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 90})}),
         "track 1: a variable-length number at byte 22 is longer than four bytes"},
        {"a meta length of five bytes",
         Concat({Header(0, 1), Chunk("MTrk", {0, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})}),
         "track 1: a variable-length number at byte 25 is longer than four bytes"},
        {"a note cut off by its chunk's end", Concat({Header(0, 1), Chunk("MTrk", {0, 0x90, 60})}),
         "track 1: an event runs past the end of its track"},
        {"a meta event longer than its chunk",
         Concat({Header(0, 1), Chunk("MTrk", {0, 0xFF, 0x03, 9, 'a'})}),
         "track 1: an event runs past the end of its track"},
        {"a delta time with no event after it",
         Concat({Header(0, 1), Chunk("MTrk", {0, 0x90, 60, 90, 0})}),
         "track 1: an event runs past the end of its track"},
        {"a delta time cut off by its chunk's end", Concat({Header(0, 1), Chunk("MTrk", {0x81})}),
         "track 1: an event runs past the end of its track"},
        {"a status a file cannot hold", Concat({Header(0, 1), Chunk("MTrk", {0, 0xF4, 0})}),
         "track 1: byte 23 holds the status 0xF4, which a file cannot hold"},
        {"a status where a data byte belongs",
         Concat({Header(0, 1), Chunk("MTrk", {0, 0x90, 60, 0x80, 0})}),
         "track 1: the data byte at byte 25 has its top bit set"},
    };
    for (const auto& c : cases) {
        // Caught by hand because the message is compared, not just the type. A file that is read
        // without an error is reported and the loop goes on to the next case.
        try {
            ReadMidiFile(c.File);
            ADD_FAILURE() << c.What << " was read";
        } catch (const MidiFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.Message) << c.What;
        }
    }
}
