// The note tracks that the import offers (names, channels, counts, instruments), the choice it
// takes unless told otherwise, when the user is to choose, and a song made of another choice.

#include "MidiNoteTracks.h"
#include "SongMidi.h"

#include <gtest/gtest.h>

namespace {

// Sets no tick, so the event keeps the default one; the tests put such events at the head of a
// track, before its notes.
TMidiEvent Meta(TMidiEventKind kind, const std::string& text) {
    TMidiEvent event;
    event.Kind = kind;
    event.Text = text;
    return event;
}

// Channels count from 0 here, so 9 is the drum channel that players call 10. A note-on gets
// velocity 100, since with 0 it would mean a note-off; for other kinds the second data byte stays
// 0.
TMidiEvent Channel(TMidiEventKind kind, int channel, int data1, std::uint64_t tick = 0) {
    TMidiEvent event;
    event.Tick = tick;
    event.Kind = kind;
    event.Channel = static_cast<std::uint8_t>(channel);
    event.Data1 = static_cast<std::uint8_t>(data1);
    event.Data2 = kind == TMidiEventKind::NoteOn ? 100 : 0;
    return event;
}

// count notes of key on channel, one a quarter note (five steps at the default tempo), in a
// track led by events.
TMidiTrack Notes(int channel, int count, std::vector<TMidiEvent> events = {}, int key = 60) {
    TMidiTrack track;
    track.Events = std::move(events);
    // Note n lasts from n * 480 to (n + 1) * 480. Its note-off shares a tick with the next note-on
    // and is pushed first, so the same key is released before it is struck again.
    for (int n = 0; n < count; ++n) {
        const auto tick = static_cast<std::uint64_t>(n) * 480;
        track.Events.push_back(Channel(TMidiEventKind::NoteOn, channel, key, tick));
        track.Events.push_back(Channel(TMidiEventKind::NoteOff, channel, key, tick + 480));
    }
    // The tick of the last note-off; with a count of 0 the track ends at tick 0.
    track.EndTick = static_cast<std::uint64_t>(count) * 480;
    return track;
}

// Leaves the division at its default of 480, the number of ticks that Notes gives a note.
TMidiFile File(std::uint16_t format, std::vector<TMidiTrack> tracks) {
    TMidiFile file;
    file.Format = format;
    file.Tracks = std::move(tracks);
    return file;
}

// Merges two tracks into one that holds the channels of both, and ends with the longer one.
TMidiTrack Joined(TMidiTrack a, const TMidiTrack& b) {
    a.Events.insert(a.Events.end(), b.Events.begin(), b.Events.end());
    // Has to be stable: events on one tick keep their order, so a program change stays ahead of
    // its channel's first note and a note-off ahead of the next note-on.
    std::stable_sort(a.Events.begin(), a.Events.end(),
                     [](const TMidiEvent& x, const TMidiEvent& y) { return x.Tick < y.Tick; });
    a.EndTick = std::max(a.EndTick, b.EndTick);
    return a;
}

// "track/channel name [instrument] notes", channels counted as the file's player counts them.
std::vector<std::string> Listing(const std::vector<TMidiNoteTrack>& tracks) {
    // One line a note track, so that a failed comparison is easy to read. An empty name leaves two
    // spaces, as in "4/3  [] 1".
    std::vector<std::string> lines;
    for (const TMidiNoteTrack& t : tracks) {
        lines.push_back(std::to_string(t.Track) + "/" + std::to_string(t.Channel + 1) + " " +
                        t.Name + " [" + t.Instrument + "] " + std::to_string(t.Notes) +
                        (t.Drums() ? " drums" : ""));
    }
    return lines;
}

const TMidiEvent Program0 = Channel(TMidiEventKind::Program, 0, 0);

// A drum track and six melodic ones after the track that names the song, one of them holding
// two channels.
TMidiFile DrumsAndSix() {
    // Gives seven note tracks, numbered 0 to 6 in the choices below: the drums are 0, Piano 1,
    // Bass 2, the two channels of file track 4 are 3 and 4, and the last two are 5 and 6. The
    // first file track has no notes and so is not listed, yet its program for channel 5 names the
    // Violin of file track 5. The space and zero byte around "Piano" must be gone from the
    // listing, and "Fretless" must win over the program 35 beside it.
    return File(
        1,
        {
            {{Meta(TMidiEventKind::TrackName, "Song"), Channel(TMidiEventKind::Program, 5, 40)}, 0},
            Notes(
                9, 12,
                {Meta(TMidiEventKind::TrackName, "Drums"), Channel(TMidiEventKind::Program, 9, 0)}),
            Notes(0, 3, {Meta(TMidiEventKind::TrackName, std::string(" Piano\0", 7)), Program0}),
            Notes(1, 2,
                  {Meta(TMidiEventKind::TrackName, "Bass"),
                   Meta(TMidiEventKind::Instrument, "Fretless"),
                   Channel(TMidiEventKind::Program, 1, 35)}),
            Joined(Notes(2, 1), Notes(3, 4)),
            Notes(5, 5),
            Notes(6, 6, {Channel(TMidiEventKind::Program, 6, 200 - 128)}),
        });
}

} // namespace

TEST(MidiNoteTracks, ListsTheNoteTracksAndTakesTheFirstFourThatAreNotDrums) {
    // The song's title is "Front", which is also the name of a song track: the title's track must
    // not be taken for a track of notes.
    TMidiFile exported = SongToMidi(
        [] {
            // Filled with end marks first, because a value-initialized step is 0 and not an end
            // mark. Track 0 and track 2 then hold one note each, track 1 nothing but rests, and
            // track 3 stays empty.
            TSongPatterns song{};
            for (auto& track : song) {
                track.fill(EndMark);
            }
            song[0][0] = 1;
            song[1].fill(RestStep);
            song[2][0] = 2;
            return song;
        }(),
        "Front");
    // Choice has one entry for each song track, in the order Front, Rear, Left, Right; the entry
    // is an index into the listing, not a file track's number. With the names Left, none, Left,
    // Front, the choice is {3, none, 0, none}: the first Left wins, the second is left out, and
    // the unnamed track fills no gap. Needed is true where more than four melodic tracks compete
    // or drums are left out, and false for the named tracks although two of those are left out.
    const struct {
        const char* What;
        TMidiFile File;
        std::vector<std::string> Listing;
        TMidiTrackChoice Choice;
        bool Needed;
    } cases[] = {
        {"format 1: drums and six melodic tracks, one holding two channels",
         DrumsAndSix(),
         {"1/10 Drums [] 12 drums", "2/1 Piano [Acoustic Grand Piano] 3", "3/2 Bass [Fretless] 2",
          "4/3  [] 1", "4/4  [] 4", "5/6  [Violin] 5", "6/7  [Piccolo] 6"},
         {1, 2, 3, 4},
         true},
        {"format 1: four melodic tracks fit",
         File(1, {Notes(0, 1), Notes(1, 1), Notes(0, 2), Notes(4, 1)}),
         {"0/1  [] 1", "1/2  [] 1", "2/1  [] 2", "3/5  [] 1"},
         {0, 1, 2, 3},
         false},
        {"format 1: five melodic tracks",
         File(1, {Notes(0, 1), Notes(1, 1), Notes(2, 1), Notes(3, 1), Notes(4, 1)}),
         {"0/1  [] 1", "1/2  [] 1", "2/3  [] 1", "3/4  [] 1", "4/5  [] 1"},
         {0, 1, 2, 3},
         true},
        {"format 0: channels in order, the drums left out, programs of any track",
         File(0,
              {Joined(Joined(Notes(9, 2), Notes(2, 1, {Channel(TMidiEventKind::Program, 2, 80)})),
                      Notes(0, 3))}),
         {"0/1  [] 3", "0/3  [Lead 1 (square)] 1", "0/10  [] 2 drums"},
         {0, 1, NoNoteTrack, NoNoteTrack},
         true},
        {"drums alone",
         File(1, {Notes(9, 2)}),
         {"0/10  [] 2 drums"},
         {NoNoteTrack, NoNoteTrack, NoNoteTrack, NoNoteTrack},
         true},
        {"an export: the song's name in the first track, a track of rests, an empty track",
         exported,
         {"1/1 Front [Lead 1 (square)] 1", "2/2 Rear [] 0", "3/3 Left [Lead 1 (square)] 1",
          "4/4 Right [] 0"},
         {0, 1, 2, 3},
         false},
        {"named tracks take their own and nothing else",
         File(1, {Notes(0, 1, {Meta(TMidiEventKind::TrackName, "Left")}), Notes(1, 1),
                  Notes(2, 1, {Meta(TMidiEventKind::TrackName, "Left")}),
                  Notes(3, 1, {Meta(TMidiEventKind::TrackName, "Front")})}),
         {"0/1 Left [] 1", "1/2  [] 1", "2/3 Left [] 1", "3/4 Front [] 1"},
         {3, NoNoteTrack, 0, NoNoteTrack},
         false},
    };
    for (const auto& c : cases) {
        // The default choice and the question whether to ask are both worked out from this list
        // alone, without the file.
        const std::vector<TMidiNoteTrack> tracks = MidiNoteTracks(c.File);
        EXPECT_EQ(Listing(tracks), c.Listing) << c.What;
        EXPECT_EQ(DefaultMidiTrackChoice(tracks), c.Choice) << c.What;
        EXPECT_EQ(MidiTrackChoiceNeeded(tracks), c.Needed) << c.What;
    }
}

TEST(MidiNoteTracks, TheSongTakesTheChosenTracksAndNamesTheOthers) {
    const TMidiFile file = DrumsAndSix();
    const auto names = [](const TMidiImport& imported) {
        std::vector<std::string> lines;
        for (const TMidiNoteTrack& t : imported.LeftOut) {
            lines.push_back(std::to_string(t.Track) + "/" + std::to_string(t.Channel + 1) + " " +
                            std::to_string(t.Notes));
        }
        return lines;
    };
    // Key 60 is note 1; a note is five steps long at the default tempo.
    const auto steps = [](const TMidiImport& imported, int t) {
        // The length of a song track is the place of its first end mark; a track without one
        // counts its full length.
        const auto& track = imported.Song[static_cast<std::size_t>(t)];
        return static_cast<int>(std::find(track.begin(), track.end(), EndMark) - track.begin());
    };
    // Takes note tracks 1 to 4. Three Piano notes of five steps make 15 steps, and the four notes
    // of file track 4's second channel make 20.
    const TMidiImport byDefault = MidiToSong(file);
    EXPECT_EQ(names(byDefault), (std::vector<std::string>{"1/10 12", "5/6 5", "6/7 6"}))
        << "the drums and the last two melodic tracks are left out, with their notes";
    EXPECT_EQ(steps(byDefault, 0), 15) << "Piano";
    EXPECT_EQ(steps(byDefault, 3), 20) << "the fourth channel of track 4";

    // Drums may be chosen outright, and one note track may serve two song tracks; it is then not
    // listed as left out. The twelve drum notes make 60 steps and the six of note track 6 make 30.
    const TMidiImport chosen = MidiToSong(file, {0, 6, 6, NoNoteTrack});
    EXPECT_EQ(names(chosen),
              (std::vector<std::string>{"2/1 3", "3/2 2", "4/3 1", "4/4 4", "5/6 5"}));
    EXPECT_EQ(steps(chosen, 0), 60) << "the drums, chosen";
    EXPECT_EQ(chosen.Song[0][0], 1);
    EXPECT_EQ(steps(chosen, 1), 30);
    EXPECT_EQ(chosen.Song[1], chosen.Song[2]) << "one file track in two song tracks";
    EXPECT_EQ(steps(chosen, 3), 0) << "a song track left empty";
    // The chosen notes all fit the song as they are, so none of the three counts may rise. Tracks
    // left out are reported by name above and do not count here.
    EXPECT_EQ(chosen.Dropped + chosen.Moved + chosen.Cut, 0);

    // There are seven note tracks, so 7 is the first index past the list.
    EXPECT_THROW(MidiToSong(file, {7, NoNoteTrack, NoNoteTrack, NoNoteTrack}), std::out_of_range);
}
