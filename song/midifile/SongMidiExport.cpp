/*
 * Lays a song's steps out as MIDI events and writes them to a file. SongToMidi makes a first track
 * of tempo, meter and name, then one for each song track, and leaves range checks such as that of
 * the programs to MidiFileBytes. Both ExportSongMidi calls end in the same write, the one for a
 * whole song first working out the programs from its sounds.
 */
#include "FileReplacement.h"
#include "MidiWriter.h"
#include "Song.h"
#include "SongMidi.h"
#include "TrackSoundPrograms.h"

#include <algorithm>

namespace {

// Goes with SongMidiKeyBase: 59 + 41 is key 100, the highest written.
constexpr int HighestNote = 41;

// The step of the track's end mark; SongLength when it has none among the song's steps.
int TrackEnd(const std::array<std::uint8_t, StepCount>& track) {
    // Looks only at the first SongLength steps, so an end mark beyond them does not count.
    const auto end = std::find(track.begin(), track.begin() + SongLength, EndMark);
    return static_cast<int>(end - track.begin());
}

// The song track's index serves as the channel, so Front is on channel 0.
TMidiEvent Channel(std::uint64_t tick, TMidiEventKind kind, int track, std::uint8_t data1,
                   std::uint8_t data2) {
    TMidiEvent event;
    event.Tick = tick;
    event.Kind = kind;
    event.Channel = static_cast<std::uint8_t>(track);
    event.Data1 = data1;
    event.Data2 = data2;
    return event;
}

TMidiEvent Name(const std::string& text) {
    TMidiEvent event;
    event.Kind = TMidiEventKind::TrackName;
    event.Text = text;
    return event;
}

} // namespace

TMidiFile SongToMidi(const TSongPatterns& song, const std::string& name,
                     const TTrackPrograms& programs) {
    TMidiFile file;
    file.Format = 1;
    file.Division = SongMidiDivision;

    TMidiTrack conductor;
    conductor.Events.push_back(Name(name));
    TMidiEvent tempo;
    tempo.Kind = TMidiEventKind::Tempo;
    tempo.Tempo = SongMidiTempo;
    conductor.Events.push_back(tempo);
    TMidiEvent meter;
    meter.Kind = TMidiEventKind::TimeSignature;
    meter.Data1 = 4;
    meter.Data2 = 2; // a quarter note, 2 to the power of 2
    conductor.Events.push_back(meter);
    file.Tracks.push_back(conductor);

    std::uint64_t longest = 0;
    for (int t = 0; t < TrackCount; ++t) {
        const auto& steps = song[static_cast<std::size_t>(t)];
        TMidiTrack track;
        track.Events.push_back(Name(SongMidiTrackNames[static_cast<std::size_t>(t)]));
        // The last 0 only fills Data2, which the writer leaves out of a program change.
        track.Events.push_back(
            Channel(0, TMidiEventKind::Program, t, programs[static_cast<std::size_t>(t)], 0));
        // Controller 10 is pan.
        track.Events.push_back(Channel(0, TMidiEventKind::Controller, t, 10,
                                       SongMidiPan[static_cast<std::size_t>(t)]));
        const int end = TrackEnd(steps);
        for (int i = 0; i < end; ++i) {
            const std::uint8_t value = steps[static_cast<std::size_t>(i)];
            if (value == RestStep || value > HighestNote) {
                // Silence has no event of its own; it shows as a longer delta before the next one.
                continue;
            }
            const auto key = static_cast<std::uint8_t>(SongMidiKeyBase + value);
            // Value 10 at step 3 gives key 69, on at tick 360 and off at 480.
            const std::uint64_t start = static_cast<std::uint64_t>(i) * SongMidiStepTicks;
            track.Events.push_back(
                Channel(start, TMidiEventKind::NoteOn, t, key, SongMidiVelocity));
            // Added before the next step's note-on, which may share its tick, so a repeated key is
            // released before it is struck again.
            track.Events.push_back(
                Channel(start + SongMidiStepTicks, TMidiEventKind::NoteOff, t, key, 64));
        }
        // Taken from the end mark and not the last note, so rests at the end keep their length. It
        // is never before the last note-off, as the writer requires.
        track.EndTick = static_cast<std::uint64_t>(end) * SongMidiStepTicks;
        longest = std::max(longest, track.EndTick);
        file.Tracks.push_back(std::move(track));
    }
    // The first track was stored before the others' lengths were known, so its end is set here.
    file.Tracks.front().EndTick = longest;
    return file;
}

void ExportSongMidi(const std::string& path, const TSongPatterns& song, const std::string& name,
                    const TTrackPrograms& programs) {
    // All bytes are made before the file is touched, so a value that the writer refuses leaves the
    // old file as it was.
    const std::vector<std::uint8_t> bytes = MidiFileBytes(SongToMidi(song, name, programs));
    platform::ReplaceFile(path, bytes.data(), bytes.size(),
                          platform::FileReplacement::Dash::StandardOutput);
}

void ExportSongMidi(const std::string& path, const Song& song, const std::string& name) {
    ExportSongMidi(path, song.Tracks, name, MidiPrograms(song.Sounds));
}

std::string SongMidiName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot at the very start is no extension: "songs/a.b.mid" gives "a.b", but ".mid" stays
    // whole.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}
