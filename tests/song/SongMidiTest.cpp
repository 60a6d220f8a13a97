// The song as a Standard MIDI File, read and written by another implementation (Debian's
// python3-mido): mido reads what the export writes, writes the files that the import reads
// (format 0 and 1, running status, tempo changes, overlapping notes), and gives back an export
// that it read and saved again; and a song survives export and import step for step.

#include "SongMidi.h"
#include "../tools/ProgramTest.h"
#include "MidiReader.h"
#include "MidiWriter.h"

#include <random>
#include <sstream>

namespace {

// The absolute path picks the system's own interpreter, the one that Debian installs its Python
// modules for, whatever PATH puts first.
const std::string Python = "/usr/bin/python3";

// Lists a file as mido reads it: type, ticks a beat and tracks, then one line a message with its
// track, its absolute tick and its fields in order of name.
const std::string ListScript = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print(f.type, f.ticks_per_beat, len(f.tracks))
for i, track in enumerate(f.tracks):
    tick = 0
    for m in track:
        tick += m.time
        d = m.dict()
        d.pop('time')
        print(i, tick, ' '.join('%s=%s' % (k, d[k]) for k in sorted(d)))
)";

// Builds a file with track(f, notes, name, end, metas, off): notes are (on, off, key[, channel])
// in ticks; offs are note-ons of velocity 0 (so that running status carries them) or note-offs.
const std::string WritePrelude = R"(
import sys, mido
def track(f, notes=(), name=None, end=None, metas=(), off='zero'):
    t = mido.MidiTrack()
    f.tracks.append(t)
    ev = []
    if name is not None:
        ev.append((0, 0, mido.MetaMessage('track_name', name=name)))
    for tick, msg in metas:
        ev.append((tick, 0, msg))
    for n in notes:
        ch = n[3] if len(n) > 3 else 0
        ev.append((n[0], 2, mido.Message('note_on', channel=ch, note=n[2], velocity=90)))
        if off == 'zero':
            ev.append((n[1], 1, mido.Message('note_on', channel=ch, note=n[2], velocity=0)))
        else:
            ev.append((n[1], 1, mido.Message('note_off', channel=ch, note=n[2], velocity=40)))
    ev.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for tick, _, msg in ev:
        t.append(msg.copy(time=tick - now))
        now = tick
    t.append(mido.MetaMessage('end_of_track', time=max(0, (end or now) - now)))
)";

// Fills the whole array of each track, the entries past SongLength included, so a test may write
// into any step and still have end marks after it.
TSongPatterns EmptySong() {
    TSongPatterns song;
    for (auto& track : song) {
        track.fill(EndMark);
    }
    return song;
}

// A track of steps, then end marks (none among the song's steps when it holds 250).
std::array<std::uint8_t, StepCount> Track(const std::vector<int>& steps) {
    std::array<std::uint8_t, StepCount> track;
    track.fill(EndMark);
    // Nothing checks the length here, so steps must hold at most StepCount values. A value of 255
    // in the list is an end mark like the ones already filled in.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        track[i] = static_cast<std::uint8_t>(steps[i]);
    }
    return track;
}

std::vector<int> Repeat(int value, int count) {
    // The parentheses matter: with braces this would be a list of the two numbers value and count.
    return std::vector<int>(count, value);
}

// a is taken by value, so the caller's vector stays as it was while the copy grows.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes a track as text up to and including its first end mark, so two tracks compare equal
// whatever follows that mark, and a failure prints readable steps. {1, 5, 255, 7} gives "1 5 255
// ", while a track with 250 steps gives 250 numbers and no 255.
std::string Steps(const std::array<std::uint8_t, StepCount>& track) {
    std::string text;
    for (int i = 0; i < SongLength; ++i) {
        text += std::to_string(track[static_cast<std::size_t>(i)]) + " ";
        if (track[static_cast<std::size_t>(i)] == EndMark) {
            break;
        }
    }
    return text;
}

// What mido should list for song exported under name: the file's layout, spelled out.
std::string ExpectedListing(const TSongPatterns& song, const std::string& name,
                            const TTrackPrograms& programs) {
    const char* names[] = {"Front", "Rear", "Left", "Right"};
    // MIDI pan values by track: 64 is the centre for Front and Rear, 0 is hard left and 127 hard
    // right.
    const int pans[] = {64, 64, 0, 127};
    std::ostringstream out;
    // Format 1, 480 ticks a beat and five tracks: one for name, tempo and time signature, then one
    // for each of the song's four.
    out << "1 480 5\n";
    int longest = 0;
    // The four tracks are gathered apart because track 0 is listed before them, yet its end is the
    // longest of theirs, known only after the loop.
    std::ostringstream tracks;
    for (int t = 0; t < 4; ++t) {
        const auto& steps = song[static_cast<std::size_t>(t)];
        const std::string ch = "channel=" + std::to_string(t) + " ";
        const int n = t + 1;
        tracks << n << " 0 name=" << names[t] << " type=track_name\n";
        tracks << n << " 0 " << ch << "program=" << int(programs[static_cast<std::size_t>(t)])
               << " type=program_change\n";
        tracks << n << " 0 " << ch << "control=10 type=control_change value=" << pans[t] << "\n";
        int end = 0;
        // The limits are plain numbers here, so the expected layout does not follow the header's
        // constants if those change.
        while (end < 250 && steps[static_cast<std::size_t>(end)] != 255) {
            const int value = steps[static_cast<std::size_t>(end)];
            // Values 1 to 41 become keys 60 to 100. Any other value adds no message but still
            // takes its 120 ticks, so a rest shows only as a gap between notes.
            if (value >= 1 && value <= 41) {
                tracks << n << " " << end * 120 << " " << ch << "note=" << 59 + value
                       << " type=note_on velocity=100\n";
                // Each step is a note of its own, even when the value repeats: {8, 8} gives key 67
                // on at 0, off at 120, on again at 120 and off at 240. The off comes before the on
                // at the same tick.
                tracks << n << " " << (end + 1) * 120 << " " << ch << "note=" << 59 + value
                       << " type=note_off velocity=64\n";
            }
            ++end;
        }
        // The end-of-track carries the track's length, which is how trailing rests are kept: {0,
        // 0, 0} has no notes but ends at tick 360.
        tracks << n << " " << end * 120 << " type=end_of_track\n";
        longest = std::max(longest, end * 120);
    }
    // A tempo of 400000 microseconds a beat of 480 ticks makes a step of 120 ticks last 100 ms.
    out << "0 0 name=" << name << " type=track_name\n"
        << "0 0 tempo=400000 type=set_tempo\n"
        << "0 0 clocks_per_click=24 denominator=4 notated_32nd_notes_per_beat=8 numerator=4 "
           "type=time_signature\n"
        << "0 " << longest << " type=end_of_track\n"
        << tracks.str();
    return out.str();
}

// The note tracks that an import left out, a line each.
std::vector<std::string> LeftOut(const TMidiImport& imported) {
    std::vector<std::string> lines;
    for (const TMidiNoteTrack& track : imported.LeftOut) {
        lines.push_back("track " + std::to_string(track.Track) + " channel " +
                        std::to_string(track.Channel) + ": " + std::to_string(track.Notes) +
                        " notes" + (track.Name.empty() ? "" : " " + track.Name));
    }
    return lines;
}

TSongPatterns RandomSong(std::mt19937& random) {
    TSongPatterns song = EmptySong();
    for (auto& track : song) {
        // Both bounds are included, so a song may have an empty track as well as a full one of 250
        // steps without any end mark.
        const int length = std::uniform_int_distribution<int>(0, 250)(random);
        for (int i = 0; i < length; ++i) {
            // Only rests and notes are drawn. Values from 42 to 254 are exported as mere gaps, so
            // they could not come back as the numbers they were.
            track[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 41)(random));
        }
    }
    return song;
}

// Gives the tests mido as a second reader and writer, run as a separate process for each file.
class SongMidi : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        const Outcome probe = Run(Python, {"-c", "import mido"});
        // A fatal failure in SetUp keeps googletest from running the test's body, so a machine
        // without mido reports this one cause instead of many failed comparisons.
        ASSERT_EQ(probe.Status, 0)
            << "Debian's python3-mido is needed (packages.txt): " << probe.Err;
    }
    std::string List(const std::string& path) {
        const Outcome listed = Run(Python, {"-c", ListScript, path});
        // An EXPECT, since the ASSERT macros return without a value and so cannot stand in a
        // method that returns a string.
        EXPECT_EQ(listed.Status, 0) << listed.Err;
        return listed.Out;
    }
    // body is Python that must leave its file in the variable f. The prelude before it supplies
    // track(), and the line added after it saves f to path, which is sys.argv[1] because "-c"
    // takes the place of the script's name.
    void Write(const std::string& body, const std::string& path) {
        const Outcome written =
            Run(Python, {"-c", WritePrelude + body + "\nf.save(sys.argv[1])\n", path});
        ASSERT_EQ(written.Status, 0) << written.Err;
    }
};

} // namespace

TEST_F(SongMidi, MidoReadsTheExportAsLaidOut) {
    TSongPatterns ragged = EmptySong();
    // C E G, a note entered three times (a multiplier of 3), values with no note, a rest.
    ragged[0] = Track({1, 5, 8, 8, 8, 0, 42, 254, 41});
    ragged[1] = Track({25, 27});
    // Rests alone: no note messages are expected, only an end-of-track at tick 360.
    ragged[2] = Track({0, 0, 0});
    TSongPatterns full = EmptySong();
    for (int t = 0; t < 4; ++t) {
        // Keys 60, 70, 80 and 90, each over all 250 steps, so these tracks end at tick 30000 with
        // no end mark to stop at. The mark set below then ends the fourth track at tick 600, while
        // track 0 still ends at 30000.
        full[static_cast<std::size_t>(t)] = Track(Repeat(1 + t * 10, 250));
    }
    // Steps after an end mark are not the song's.
    full[3][5] = EndMark;
    // The last case gives each track its own program, with 0 and 127 as the ends of the MIDI
    // range, so programs given to the wrong tracks would show.
    const struct {
        const char* File;
        TSongPatterns Song;
        TTrackPrograms Programs;
    } cases[] = {
        {"empty.mid", EmptySong(), SquareLeadPrograms},
        {"ragged.mid", ragged, SquareLeadPrograms},
        {"full.mid", full, {0, 1, 2, 127}},
    };
    for (const auto& c : cases) {
        const std::string path = In(c.File);
        // The same derived name goes to the export and to the expected listing, so this test
        // checks that the name is written, not how it is made from the path.
        const std::string name = SongMidiName(path);
        ExportSongMidi(path, c.Song, name, c.Programs);
        EXPECT_EQ(List(path), ExpectedListing(c.Song, name, c.Programs)) << c.File;
    }
}

TEST_F(SongMidi, ImportsFilesThatMidoWrote) {
    // An opened Python call: the bodies below add the number and the closing parentheses.
    const std::string tempoMeta = "mido.MetaMessage('set_tempo', tempo=";
    const struct {
        const char* What;
        std::string Body;
        // The steps expected, 255 included where the track ends before step 250. With no tempo in
        // the file MIDI's default of 500000 applies, so in the first case 96 ticks are 500 ms, or
        // 5 steps. In the second the tempo halves at tick 480: ticks 0 to 480 are 4 steps, 480 to
        // 960 only 2, and the Bass note at 960 falls on step 6.
        std::array<std::vector<int>, 4> Tracks;
        // Keys 48 and 101 move by an octave to 60 and 89, so Moved is 2. Under key 72, the lower
        // 64 and 48 are dropped while the higher 76 sounds, so Dropped is 2, and the dropped 48
        // does not count as moved. Cut is 2 for a note over steps 248 to 250, which keeps two of
        // its three, and for one at step 252, beyond the song.
        int Dropped, Moved, Cut;
        // Only tracks with notes are listed: the empty Piano track of the second case takes no
        // place and is not reported. In the third case the Piano track has notes but yields to the
        // tracks named after the song's own, and Rear stays empty rather than taking it.
        std::vector<std::string> LeftOut;
    } cases[] = {
        {"format 0: the first four channels with notes but the drums, at 120 quarter notes a "
         "minute",
         "f = mido.MidiFile(type=0, ticks_per_beat=96)\n"
         "track(f, [(0, 96, 72, 4), (0, 19, 100, 9), (96, 192, 64, 1), (0, 10, 61, 10),"
         " (100, 150, 65, 12), (150, 160, 62, 13)], name='Song')\n",
         {{{0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 255},
           {13, 13, 13, 13, 13, 0, 0, 0, 0, 0, 255},
           {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},
           {0, 0, 0, 0, 0, 6, 6, 6, 0, 0, 255}}},
         0,
         0,
         0,
         {"track 0 channel 9: 1 notes", "track 0 channel 13: 1 notes"}},
        {"format 1: tempo changes, the first four tracks with notes, keys moved by octaves",
         "f = mido.MidiFile(type=1, ticks_per_beat=480)\n"
         "track(f, metas=[(0, " +
             tempoMeta + "400000)), (480, " + tempoMeta +
             "200000))])\n"
             "track(f, name='Piano', metas=[(0, mido.Message('program_change', program=3))])\n"
             "track(f, [(0, 240, 69), (480, 960, 71)], off='note_off')\n"
             "track(f, [(960, 1200, 60)], name='Bass')\n"
             "track(f, [(0, 120, 48)])\n"
             "track(f, [(0, 120, 101)])\n"
             "track(f, [(0, 120, 30)])\n",
         {{{10, 10, 0, 0, 12, 12, 255}, {0, 0, 0, 0, 0, 0, 1, 255}, {1, 255}, {30, 255}}},
         0,
         2,
         0,
         {"track 6 channel 0: 1 notes"}},
        {"named tracks: overlapping notes, the nearest steps, an end-of-track, a cut",
         "f = mido.MidiFile(type=1, ticks_per_beat=480)\n"
         "track(f, metas=[(0, " +
             tempoMeta +
             "400000))])\n"
             "track(f, [(0, 120, 80)], name='Piano')\n"
             "track(f, [(0, 600, 72), (120, 240, 76), (240, 360, 64), (360, 480, 48)], "
             "name='Right')\n"
             "track(f, [(0, 120, 67), (179, 249, 69), (301, 482, 71)], name='Left', end=600)\n"
             "track(f, [(29760, 30120, 60), (30240, 30360, 62)], name='Front')\n",
         {{Join(Repeat(0, 248), {1, 1}), {}, {8, 10, 0, 12, 12, 255}, {13, 17, 13, 13, 13, 255}}},
         2,
         0,
         2,
         {"track 1 channel 0: 1 notes Piano"}},
    };
    // In the third case a step is 120 ticks, and start and length are rounded separately. The note
    // from 301 to 482 starts at 2.51, so at step 3, and lasts 181 ticks, 1.51 steps, so 2: it
    // fills steps 3 and 4, although its end alone would round to 4.
    for (const auto& c : cases) {
        const std::string path = In("import.mid");
        Write(c.Body, path);
        const TMidiImport imported = ImportSongMidi(path);
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(Steps(imported.Song[static_cast<std::size_t>(t)]),
                      Steps(Track(c.Tracks[static_cast<std::size_t>(t)])))
                << c.What << ", track " << t;
            // Steps() stops at the first end mark, so the rest of the array is checked here, from
            // just after the expected values to the array's very end. The minimum keeps the start
            // within SongLength, and a full track is checked from entry 250 on.
            EXPECT_TRUE(std::all_of(
                imported.Song[static_cast<std::size_t>(t)].begin() +
                    std::min<std::ptrdiff_t>(
                        static_cast<std::ptrdiff_t>(c.Tracks[static_cast<std::size_t>(t)].size()),
                        SongLength),
                imported.Song[static_cast<std::size_t>(t)].end(),
                [](std::uint8_t v) { return v == EndMark; }))
                << c.What << ", track " << t << ": end marks after the end";
        }
        EXPECT_EQ(imported.Dropped, c.Dropped) << c.What;
        EXPECT_EQ(imported.Moved, c.Moved) << c.What;
        EXPECT_EQ(imported.Cut, c.Cut) << c.What;
        EXPECT_EQ(LeftOut(imported), c.LeftOut) << c.What;
    }
}

TEST_F(SongMidi, SongsComeBackStepForStep) {
    // The fixed seed gives the same songs on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(22);
    std::vector<TSongPatterns> songs = {EmptySong()};
    for (int i = 0; i < 12; ++i) {
        songs.push_back(RandomSong(random));
    }
    for (std::size_t s = 0; s < songs.size(); ++s) {
        const std::string ours = In("ours.mid");
        const std::string again = In("again.mid");
        // A song may carry a track's name, which then heads the file's first track too.
        const char* names[] = {"song", "Front", "Rear", "Left", "Right"};
        // Song 1 is named "Front", for example, so the import has to tell the noteless first track
        // of that name from the one with the notes.
        ExportSongMidi(ours, songs[s], names[s % std::size(names)]);
        // mido reads our file and writes it again in its own way (running status among others).
        const Outcome resaved =
            Run(Python, {"-c", "import sys, mido\nmido.MidiFile(sys.argv[1]).save(sys.argv[2])",
                         ours, again});
        ASSERT_EQ(resaved.Status, 0) << resaved.Err;
        // Importing both files shows whether a difference comes from our own writing and reading
        // or only from mido's form of the same song.
        for (const std::string& path : {ours, again}) {
            const TMidiImport imported = ImportSongMidi(path);
            for (int t = 0; t < 4; ++t) {
                EXPECT_EQ(Steps(imported.Song[static_cast<std::size_t>(t)]),
                          Steps(songs[s][static_cast<std::size_t>(t)]))
                    << "song " << s << ", track " << t << ", " << path;
            }
            // The songs hold only playable values within 250 steps and one note at a time, so
            // nothing should be lost or changed.
            EXPECT_EQ(imported.Dropped + imported.Moved + imported.Cut, 0) << "song " << s;
        }
    }
}

TEST_F(SongMidi, RefusesFilesItCannotRead) {
    const struct {
        const char* What;
        std::string Bytes; // nothing: no file at all
        // This flag decides whether a file is written, not whether Bytes is empty.
        bool Exists;
        std::string Message;
    } cases[] = {
        {"a missing file", "", false,
         "cannot read '" + In("x.mid") + "': No such file or directory"},
        {"a song file", "[Patterns]\r\n", true,
         "it is not a Standard MIDI File: it does not begin with \"MThd\""},
    };
    for (const auto& c : cases) {
        // Clears what an earlier case left under the shared name; removing a file that is not
        // there is no error.
        std::filesystem::remove(In("x.mid"));
        if (c.Exists) {
            // Binary mode keeps "\r\n" as given on every platform. The unnamed stream is closed at
            // the end of the statement, so the bytes are on file before the import opens it.
            std::ofstream(In("x.mid"), std::ios::binary) << c.Bytes;
        }
        try {
            ImportSongMidi(In("x.mid"));
            ADD_FAILURE() << c.What << " was imported";
        } catch (const std::exception& error) {
            // The whole text is compared, so rewording a message in the import means changing it
            // here too.
            EXPECT_EQ(std::string(error.what()), c.Message) << c.What;
        }
    }
}

TEST_F(SongMidi, ExportFailsWithoutLeavingAFile) {
    // The directory "gone" is not created, so the file cannot be opened for writing. Despite its
    // name, the variable holds the path of the file.
    const std::string folder = In("gone/song.mid");
    EXPECT_THROW(ExportSongMidi(folder, EmptySong(), "song"), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(folder));
}
