#include "MidiReader.h"
#include "RegularFile.h"
#include "SongMidi.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace {

constexpr int LowestKey = 60;
constexpr int HighestKey = 100;
constexpr double StepMicroseconds = 100000;
// The tempo of a file that names none: 120 quarter notes a minute.
constexpr std::uint32_t DefaultTempo = 500000;

struct TNote {
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    int Key = 0;
};

// One voice of the file: a track, or in format 0 a channel.
struct TVoice {
    std::vector<TNote> Notes;
    std::uint64_t EndTick = 0;
};

// Ticks to microseconds through the tempo changes of every track.
class TTempoMap {
  public:
    explicit TTempoMap(const TMidiFile& file) {
        if (file.Division & 0x8000) {
            // SMPTE: frames a second (29 stands for 29.97) times ticks a frame; no tempo.
            const int frames = -static_cast<std::int8_t>(file.Division >> 8);
            const double rate = frames == 29 ? 29.97 : frames;
            FSegments.push_back({0, 0, 1e6 / (rate * (file.Division & 0xFF))});
            return;
        }
        std::vector<std::pair<std::uint64_t, std::uint32_t>> changes;
        for (const TMidiTrack& track : file.Tracks) {
            for (const TMidiEvent& event : track.Events) {
                if (event.Kind == TMidiEventKind::Tempo) {
                    changes.emplace_back(event.Tick, event.Tempo);
                }
            }
        }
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

// Pairs each note-off of channel with the earliest note of its key still sounding; a note never
// ended ends with its track.
void CollectNotes(const TMidiTrack& track, int channel, TVoice& voice) {
    std::map<int, std::deque<std::uint64_t>> sounding;
    for (const TMidiEvent& event : track.Events) {
        if (event.Channel != channel) {
            continue;
        }
        if (event.Kind != TMidiEventKind::NoteOn && event.Kind != TMidiEventKind::NoteOff) {
            continue;
        }
        std::deque<std::uint64_t>& starts = sounding[event.Data1];
        if (event.Kind == TMidiEventKind::NoteOn) {
            starts.push_back(event.Tick);
        } else if (!starts.empty()) {
            voice.Notes.push_back({starts.front(), event.Tick, event.Data1});
            starts.pop_front();
        }
    }
    for (const auto& [key, starts] : sounding) {
        for (const std::uint64_t start : starts) {
            voice.Notes.push_back({start, std::max(start, track.EndTick), key});
        }
    }
    voice.EndTick = std::max(voice.EndTick, track.EndTick);
}

// The notes of one note track, ending with its track (in format 0, with the longest).
TVoice Voice(const TMidiFile& file, const TMidiNoteTrack& noteTrack) {
    TVoice voice;
    if (file.Format != 0) {
        CollectNotes(file.Tracks.at(noteTrack.Track), noteTrack.Channel, voice);
        return voice;
    }
    for (const TMidiTrack& track : file.Tracks) {
        CollectNotes(track, noteTrack.Channel, voice);
    }
    return voice;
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

// Lays the voice's notes on steps: the highest note at each step sounds.
void Lay(const TVoice& voice, const TTempoMap& tempo, std::array<std::uint8_t, StepCount>& track,
         TMidiImport& result) {
    std::array<int, SongLength> owner;
    owner.fill(-1);
    std::vector<int> keys(voice.Notes.size());
    std::vector<bool> cut(voice.Notes.size(), false);
    long end = Steps(tempo.Microseconds(voice.EndTick));
    for (std::size_t n = 0; n < voice.Notes.size(); ++n) {
        const TNote& note = voice.Notes[n];
        keys[n] = IntoRange(note.Key);
        const double startTime = tempo.Microseconds(note.Start);
        const long first = Steps(startTime);
        const long length = std::max(1L, Steps(tempo.Microseconds(note.End) - startTime));
        const long last = std::min<long>(first + length, SongLength);
        end = std::max(end, first + length);
        cut[n] = first + length > SongLength;
        for (long s = first; s < last; ++s) {
            int& held = owner[static_cast<std::size_t>(s)];
            if (held < 0 || keys[static_cast<std::size_t>(held)] < keys[n]) {
                held = static_cast<int>(n);
            }
        }
    }
    std::vector<bool> sounds(voice.Notes.size(), false);
    for (const int n : owner) {
        if (n >= 0) {
            sounds[static_cast<std::size_t>(n)] = true;
        }
    }
    for (std::size_t n = 0; n < voice.Notes.size(); ++n) {
        if (cut[n]) {
            ++result.Cut;
        } else if (!sounds[n]) {
            ++result.Dropped;
        }
        if (sounds[n] && keys[n] != voice.Notes[n].Key) {
            ++result.Moved;
        }
    }
    track.fill(EndMark);
    const long steps = std::min<long>(end, SongLength);
    for (long s = 0; s < steps; ++s) {
        const int n = owner[static_cast<std::size_t>(s)];
        track[static_cast<std::size_t>(s)] =
            n < 0 ? RestStep
                  : static_cast<std::uint8_t>(keys[static_cast<std::size_t>(n)] - SongMidiKeyBase);
    }
}

} // namespace

TMidiImport MidiToSong(const TMidiFile& file, const TMidiTrackChoice& choice) {
    TMidiImport result;
    const TTempoMap tempo(file);
    const std::vector<TMidiNoteTrack> noteTracks = MidiNoteTracks(file);
    std::vector<bool> taken(noteTracks.size(), false);
    for (int t = 0; t < TrackCount; ++t) {
        auto& track = result.Song[static_cast<std::size_t>(t)];
        track.fill(EndMark);
        const int chosen = choice[static_cast<std::size_t>(t)];
        if (chosen == NoNoteTrack) {
            continue;
        }
        const TMidiNoteTrack& noteTrack = noteTracks.at(static_cast<std::size_t>(chosen));
        taken[static_cast<std::size_t>(chosen)] = true;
        Lay(Voice(file, noteTrack), tempo, track, result);
    }
    for (std::size_t n = 0; n < noteTracks.size(); ++n) {
        if (!taken[n]) {
            result.LeftOut.push_back(noteTracks[n]);
        }
    }
    return result;
}

TMidiImport MidiToSong(const TMidiFile& file) {
    return MidiToSong(file, DefaultMidiTrackChoice(MidiNoteTracks(file)));
}

TMidiFile ReadSongMidiFile(const std::string& path) {
    std::optional<std::string> bytes = platform::ReadRegularFile(path, MaxMidiFileBytes);
    if (!bytes) {
        throw std::system_error(ENOENT, std::generic_category(), "cannot read '" + path + "'");
    }
    return ReadMidiFile(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

TMidiImport ImportSongMidi(const std::string& path) {
    // The events hold all that is needed; the bytes are gone before the mapping takes its memory.
    return MidiToSong(ReadSongMidiFile(path));
}
