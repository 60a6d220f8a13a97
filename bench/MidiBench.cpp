// The Standard MIDI File reader and writer: exporting the longest song (four tracks of 250
// notes), and reading and importing a file of about 1 MiB (eight tracks of dense, overlapping
// notes under tempo changes, most of them past the song's end), each beside memsets of the
// file's size.

#include "MidiReader.h"
#include "MidiWriter.h"
#include "SongMidi.h"

#include <benchmark/benchmark.h>

#include "MemsetBaseline.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t LargeFileBytes = 1 << 20;

TSongPatterns LongestSong() {
    TSongPatterns song{};
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < StepCount; ++i) {
            song[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                i < SongLength ? static_cast<std::uint8_t>(1 + (i * 7 + t * 11) % 41) : EndMark;
        }
    }
    return song;
}

// A note every 20 ticks in each track, each held over the next two, until the file holds about
// LargeFileBytes.
std::vector<std::uint8_t> LargeFile() {
    TMidiFile file;
    file.Division = 480;
    TMidiTrack conductor;
    // Tempo changes 4000 ticks apart, the last at 63 * 4000 = 252000, cycling through five values
    // from 300000 to 500000.
    for (int i = 0; i < 64; ++i) {
        TMidiEvent tempo;
        tempo.Tick = static_cast<std::uint64_t>(i) * 4000;
        tempo.Kind = TMidiEventKind::Tempo;
        tempo.Tempo = 300000 + static_cast<std::uint32_t>(i % 5) * 50000;
        conductor.Events.push_back(tempo);
    }
    conductor.EndTick = conductor.Events.back().Tick;
    file.Tracks.push_back(conductor);
    const int tracks = 8;
    // Allows 8 bytes for a note's on and off events together: 1048576 / 8 / 8 = 16384 notes in
    // each track.
    const std::size_t notesPerTrack = LargeFileBytes / tracks / 8;
    for (int t = 0; t < tracks; ++t) {
        TMidiTrack track;
        for (std::size_t n = 0; n < notesPerTrack; ++n) {
            TMidiEvent on;
            on.Tick = n * 20;
            on.Kind = TMidiEventKind::NoteOn;
            on.Channel = static_cast<std::uint8_t>(t);
            // Keys stay within 36 to 115. Steps of 5 modulo 80 repeat after 16 notes, or 320
            // ticks, so a key held for 50 ticks is released before it sounds again in its track.
            on.Data1 = static_cast<std::uint8_t>(36 + (n * 5 + static_cast<std::size_t>(t)) % 80);
            on.Data2 = 90;
            TMidiEvent off = on;
            off.Tick = on.Tick + 50;
            off.Kind = TMidiEventKind::NoteOff;
            off.Data2 = 0;
            track.Events.push_back(on);
            track.Events.push_back(off);
        }
        // The events were added in pairs, so the first note's off at tick 50 stands before the
        // second note's on at tick 20. A MIDI file stores the time since the previous event, which
        // cannot be negative, so they must be in tick order.
        std::stable_sort(track.Events.begin(), track.Events.end(),
                         [](const TMidiEvent& a, const TMidiEvent& b) { return a.Tick < b.Tick; });
        track.EndTick = track.Events.back().Tick;
        file.Tracks.push_back(std::move(track));
    }
    return MidiFileBytes(file);
}

// Times the conversion from song to MIDI together with the writing of the bytes; only the song
// itself is made outside the loop.
void Export(benchmark::State& state) {
    const TSongPatterns song = LongestSong();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> file = MidiFileBytes(SongToMidi(song, "longest"));
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void Read(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = LargeFile();
    for (auto _ : state) {
        const TMidiFile file = ReadMidiFile(bytes);
        benchmark::DoNotOptimize(file.Tracks.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// As Import MIDI does it: a pass over the bytes for the note tracks, another for the notes.
void Import(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = LargeFile();
    const std::string text(bytes.begin(), bytes.end());
    for (auto _ : state) {
        const TMidiImport song = TMidiImportFile(text).Import();
        benchmark::DoNotOptimize(song.Song.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void Register() {
    benchmark::RegisterBenchmark("midi/export_longest", Export)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("midi/read_1mib", Read)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("midi/import_1mib", Import)->Unit(benchmark::kMillisecond);
    RegisterMemsetYardsticks(
        {MidiFileBytes(SongToMidi(LongestSong(), "longest")).size(), LargeFile().size()});
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Register);
}
