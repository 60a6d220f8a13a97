// Reading a Standard MIDI File of arbitrary bytes: it is read or refused with a MidiFileError,
// never anything else; a file read writes back to one that reads the same; and its notes as a
// song are whole steps (notes, rests and end marks, nothing after a track's end) that export
// and import back unchanged, with nothing dropped, moved or cut the second time; every note
// track is taken or named as left out, whichever tracks are chosen; and the import straight from
// the bytes takes the same song as the one from the file read.
#include "MidiReader.h"
#include "MidiWriter.h"
#include "ScratchFile.h"
#include "SongMidi.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

bool WholeSteps(const TSongPatterns& song) {
    for (const auto& track : song) {
        bool ended = false;
        for (int i = 0; i < StepCount; ++i) {
            const std::uint8_t step = track[static_cast<std::size_t>(i)];
            if (ended && step != EndMark) {
                return false;
            }
            if (step == EndMark) {
                ended = true;
            } else if (step > 41 || i >= SongLength) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMidiFile file;
    try {
        file = ReadMidiFile({data, size});
    } catch (const MidiFileError&) {
        return 0;
    }

    std::vector<std::uint8_t> written;
    try {
        written = MidiFileBytes(file);
    } catch (const std::invalid_argument&) {
        // Events passed over can leave more ticks between two kept ones than a delta holds.
    }
    if (!written.empty() && !(ReadMidiFile(written) == file)) {
        InvariantBroken("a file read and written again reads otherwise");
    }

    const TMidiImport imported = MidiToSong(file);
    if (!WholeSteps(imported.Song)) {
        InvariantBroken("an import left steps that are no note, rest or end mark in place");
    }
    // The last note tracks, drums or not, from Right backwards.
    const std::vector<TMidiNoteTrack> tracks = MidiNoteTracks(file);
    TMidiTrackChoice last;
    for (int t = 0; t < TrackCount; ++t) {
        last[static_cast<std::size_t>(t)] = static_cast<int>(tracks.size()) - TrackCount + t;
    }
    for (int& chosen : last) {
        chosen = chosen < 0 ? NoNoteTrack : chosen;
    }
    const TMidiImport chosen = MidiToSong(file, last);
    // The import of the bytes themselves, which keeps no events, takes the same song.
    const TMidiImportFile bytes(std::string(reinterpret_cast<const char*>(data), size));
    if (bytes.NoteTracks() != tracks || !(bytes.Import() == imported) ||
        !(bytes.Import(last) == chosen)) {
        InvariantBroken("a file's bytes import otherwise than the file read from them");
    }
    if (!WholeSteps(chosen.Song)) {
        InvariantBroken("an import of chosen tracks left steps that are no note, rest or end mark");
    }
    const std::size_t taken = std::min<std::size_t>(tracks.size(), TrackCount);
    if (chosen.LeftOut.size() != tracks.size() - taken) {
        InvariantBroken("a note track is neither taken nor named as left out");
    }
    // The song's name heads the file's first track, and may be one of the tracks' names.
    const std::string name =
        size % 2 == 0 ? std::string("fuzz") : SongMidiTrackNames[size / 2 % TrackCount];
    const TMidiImport again =
        MidiToSong(ReadMidiFile(MidiFileBytes(SongToMidi(imported.Song, name))));
    if (again.Song != imported.Song) {
        InvariantBroken("an imported song does not export and import back the same");
    }
    if (again.Dropped != 0 || again.Moved != 0 || again.Cut != 0) {
        InvariantBroken("an exported song imports with notes dropped, moved or cut");
    }
    if (!again.LeftOut.empty()) {
        InvariantBroken("an exported song imports with a track left out");
    }
    return 0;
}
