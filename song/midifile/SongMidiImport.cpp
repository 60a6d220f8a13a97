#include "MidiReader.h"
#include "RegularFile.h"
#include "SongMidi.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>

namespace {

constexpr int LowestKey = 60;
constexpr int HighestKey = 100;
constexpr double StepMicroseconds = 100000;
// The tempo of a file that names none: 120 quarter notes a minute.
constexpr std::uint32_t DefaultTempo = 500000;

// Ticks to microseconds through the tempo changes of every track.
class TTempoMap {
  public:
    explicit TTempoMap(const TMidiOutline& file) {
        if (file.Division & 0x8000) {
            // SMPTE: frames a second (29 stands for 29.97) times ticks a frame; no tempo.
            const int frames = -static_cast<std::int8_t>(file.Division >> 8);
            const double rate = frames == 29 ? 29.97 : frames;
            FSegments.push_back({0, 0, 1e6 / (rate * (file.Division & 0xFF))});
            return;
        }
        std::vector<std::pair<std::uint64_t, std::uint32_t>> changes = file.TempoChanges;
        std::stable_sort(changes.begin(), changes.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const double division = file.Division;
        FSegments.push_back({0, 0, DefaultTempo / division});
        for (const auto& [tick, tempo] : changes) {
            const double at = Microseconds(tick);
            if (tick == FSegments.back().Tick) {
                FSegments.back().PerTick = tempo / division;
            } else {
                FSegments.push_back({tick, at, tempo / division});
            }
        }
    }

    double Microseconds(std::uint64_t tick) const {
        const auto after =
            std::upper_bound(FSegments.begin(), FSegments.end(), tick,
                             [](std::uint64_t t, const TSegment& s) { return t < s.Tick; });
        const TSegment& segment = *(after - 1);
        return segment.Start + static_cast<double>(tick - segment.Tick) * segment.PerTick;
    }

  private:
    struct TSegment {
        std::uint64_t Tick;
        double Start;
        double PerTick;
    };
    std::vector<TSegment> FSegments;
};

// The step nearest microseconds, kept within reach of an int far past the song's end.
long Steps(double microseconds) {
    return std::lround(std::min(microseconds / StepMicroseconds, 1e9));
}

int IntoRange(int key) {
    while (key < LowestKey) {
        key += 12;
    }
    while (key > HighestKey) {
        key -= 12;
    }
    return key;
}

// Lays the notes of one note track on a song track as the file's events go by, keeping no list
// of them: where notes overlap, the highest sounds, the first of equal ones; what a note did
// (sound, move, cut) is counted once every note has made its claim to steps.
class TLayer {
  public:
    TLayer(const TMidiNoteTrack& from, bool everyTrack, const TTempoMap& tempo)
        : FTrack(from.Track), FChannel(from.Channel), FEveryTrack(everyTrack), FTempo(tempo) {}

    void TrackStart(std::size_t track) {
        FListening = FEveryTrack || track == FTrack;
        FSounding.clear();
    }

    // Pairs each note-off with the earliest note of its key still sounding.
    void Event(const TMidiEvent& event) {
        if (!FListening || event.Channel != FChannel ||
            (event.Kind != TMidiEventKind::NoteOn && event.Kind != TMidiEventKind::NoteOff)) {
            return;
        }
        TStarts& starts = FSounding[event.Data1];
        if (event.Kind == TMidiEventKind::NoteOn) {
            if (Steps(FTempo.Microseconds(event.Tick)) < SongLength) {
                starts.InSong.push_back(event.Tick);
            } else {
                ++starts.Later;
            }
        } else if (!starts.InSong.empty()) {
            Note(starts.InSong.front(), event.Tick, event.Data1);
            starts.InSong.pop_front();
        } else if (starts.Later > 0) {
            --starts.Later;
            NoteAfterSong();
        }
    }

    // A note never ended ends with its track.
    void TrackEnd(std::uint64_t endTick) {
        if (!FListening) {
            return;
        }
        for (const auto& [key, starts] : FSounding) {
            for (const std::uint64_t start : starts.InSong) {
                Note(start, std::max(start, endTick), key);
            }
            for (std::size_t n = 0; n < starts.Later; ++n) {
                NoteAfterSong();
            }
        }
        FSounding.clear();
        FEndTick = std::max(FEndTick, endTick);
    }

    // The steps of track, and what the notes did added to result.
    void Finish(std::array<std::uint8_t, StepCount>& track, TMidiImport& result) const {
        std::set<long> sounding;
        long soundingWhole = 0;
        for (const TClaim& claim : FOwner) {
            if (claim.Note >= 0 && sounding.insert(claim.Note).second) {
                soundingWhole += claim.Cut ? 0 : 1;
                result.Moved += claim.Moved ? 1 : 0;
            }
        }
        result.Cut += static_cast<int>(FCutNotes);
        result.Dropped += static_cast<int>(FNotes - FCutNotes - soundingWhole);
        track.fill(EndMark);
        const long steps =
            std::min<long>(std::max(FEnd, Steps(FTempo.Microseconds(FEndTick))), SongLength);
        for (long s = 0; s < steps; ++s) {
            const TClaim& claim = FOwner[static_cast<std::size_t>(s)];
            track[static_cast<std::size_t>(s)] =
                claim.Note < 0 ? RestStep : static_cast<std::uint8_t>(claim.Key - SongMidiKeyBase);
        }
    }

  private:
    // The note that sounds at a step so far.
    struct TClaim {
        long Note = -1; // in the order the notes ended
        int Key = 0;    // within C..e''
        bool Cut = false;
        bool Moved = false;
    };

    // The notes of a key that sound, earliest first. A note that starts past the song's end
    // claims no step and is cut whatever its length, so it is only counted: a file of millions
    // of notes never ended then costs no memory for them. (A track's events come in the order
    // of their ticks, so every note of a key that starts in the song is before those that
    // start after it.)
    struct TStarts {
        std::deque<std::uint64_t> InSong;
        std::size_t Later = 0;
    };

    void NoteAfterSong() {
        ++FNotes;
        ++FCutNotes;
        FEnd = std::max<long>(FEnd, SongLength + 1);
    }

    void Note(std::uint64_t start, std::uint64_t end, int key) {
        const long note = FNotes++;
        const int into = IntoRange(key);
        const double startTime = FTempo.Microseconds(start);
        const long first = Steps(startTime);
        const long length = std::max(1L, Steps(FTempo.Microseconds(end) - startTime));
        const long last = std::min<long>(first + length, SongLength);
        const bool cut = first + length > SongLength;
        FCutNotes += cut ? 1 : 0;
        FEnd = std::max(FEnd, first + length);
        for (long s = first; s < last; ++s) {
            TClaim& held = FOwner[static_cast<std::size_t>(s)];
            if (held.Note < 0 || held.Key < into) {
                held = {note, into, cut, into != key};
            }
        }
    }

    std::size_t FTrack;
    int FChannel;
    bool FEveryTrack;
    const TTempoMap& FTempo;
    bool FListening = false;
    std::map<int, TStarts> FSounding;
    std::array<TClaim, SongLength> FOwner{};
    long FNotes = 0;
    long FCutNotes = 0;
    long FEnd = 0;
    std::uint64_t FEndTick = 0;
};

// Tells every event to the layer of each song track that takes a note track.
class TLayers : public TMidiEventHandler {
  public:
    explicit TLayers(std::vector<TLayer*> layers) : FLayers(std::move(layers)) {}

    void Header(std::uint16_t /*format*/, std::uint16_t /*division*/) override {}
    void TrackStart() override {
        for (TLayer* layer : FLayers) {
            layer->TrackStart(FTrack);
        }
    }
    void Event(const TMidiEvent& event) override {
        for (TLayer* layer : FLayers) {
            layer->Event(event);
        }
    }
    void TrackEnd(std::uint64_t endTick) override {
        for (TLayer* layer : FLayers) {
            layer->TrackEnd(endTick);
        }
        ++FTrack;
    }

  private:
    std::vector<TLayer*> FLayers;
    std::size_t FTrack = 0;
};

} // namespace

namespace {

// The song of the file that events tells, whose outline and note tracks are known.
TMidiImport Import(const TMidiEventSource& events, const TMidiOutline& outline,
                   const std::vector<TMidiNoteTrack>& noteTracks, const TMidiTrackChoice& choice) {
    const TTempoMap tempo(outline);
    std::vector<std::unique_ptr<TLayer>> layers(TrackCount);
    std::vector<TLayer*> listening;
    std::vector<bool> taken(noteTracks.size(), false);
    for (std::size_t t = 0; t < layers.size(); ++t) {
        const int chosen = choice[t];
        if (chosen == NoNoteTrack) {
            continue;
        }
        const TMidiNoteTrack& noteTrack = noteTracks.at(static_cast<std::size_t>(chosen));
        taken[static_cast<std::size_t>(chosen)] = true;
        layers[t] = std::make_unique<TLayer>(noteTrack, outline.Format == 0, tempo);
        listening.push_back(layers[t].get());
    }
    if (!listening.empty()) {
        TLayers handler(listening);
        events(handler);
    }
    TMidiImport result;
    for (std::size_t t = 0; t < layers.size(); ++t) {
        if (layers[t]) {
            layers[t]->Finish(result.Song[t], result);
        } else {
            result.Song[t].fill(EndMark);
        }
    }
    for (std::size_t n = 0; n < noteTracks.size(); ++n) {
        if (!taken[n]) {
            result.LeftOut.push_back(noteTracks[n]);
        }
    }
    return result;
}

} // namespace

TMidiImport MidiToSong(const TMidiFile& file, const TMidiTrackChoice& choice) {
    const TMidiOutline outline = OutlineMidi(file);
    return Import([&file](TMidiEventHandler& handler) { TellMidiFile(file, handler); }, outline,
                  MidiNoteTracks(outline), choice);
}

TMidiImport MidiToSong(const TMidiFile& file) {
    const TMidiOutline outline = OutlineMidi(file);
    const std::vector<TMidiNoteTrack> noteTracks = MidiNoteTracks(outline);
    return Import([&file](TMidiEventHandler& handler) { TellMidiFile(file, handler); }, outline,
                  noteTracks, DefaultMidiTrackChoice(noteTracks));
}

TMidiImportFile::TMidiImportFile(std::string bytes)
    : FBytes(std::move(bytes)), FOutline(OutlineMidi(Events())),
      FNoteTracks(MidiNoteTracks(FOutline)) {}

TMidiEventSource TMidiImportFile::Events() const {
    return [this](TMidiEventHandler& handler) {
        ScanMidiFile(std::span<const std::uint8_t>(
                         reinterpret_cast<const std::uint8_t*>(FBytes.data()), FBytes.size()),
                     handler);
    };
}

TMidiImport TMidiImportFile::Import(const TMidiTrackChoice& choice) const {
    return ::Import(Events(), FOutline, FNoteTracks, choice);
}

TMidiImport TMidiImportFile::Import() const {
    return Import(DefaultMidiTrackChoice(FNoteTracks));
}

TMidiImportFile ReadSongMidiFile(const std::string& path) {
    std::optional<std::string> bytes = platform::ReadRegularFile(path, MaxMidiFileBytes);
    if (!bytes) {
        throw std::system_error(ENOENT, std::generic_category(), "cannot read '" + path + "'");
    }
    return TMidiImportFile(std::move(*bytes));
}

TMidiImport ImportSongMidi(const std::string& path) {
    return ReadSongMidiFile(path).Import();
}
