#include "MidiNoteTracks.h"

#include "GeneralMidiPrograms.h"
#include "SongMidi.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int ChannelCount = 16;

std::string Trimmed(const std::string& text) {
    const std::string blank(" \t\r\n\0", 5);
    const std::size_t first = text.find_first_not_of(blank);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

std::optional<std::string> FirstText(const TMidiTrack& track, TMidiEventKind kind) {
    for (const TMidiEvent& event : track.Events) {
        if (event.Kind == kind) {
            std::string text = Trimmed(event.Text);
            if (!text.empty()) {
                return text;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> FirstProgram(const TMidiTrack& track, int channel) {
    for (const TMidiEvent& event : track.Events) {
        if (event.Kind == TMidiEventKind::Program && event.Channel == channel) {
            return event.Data1;
        }
    }
    return std::nullopt;
}

// The General MIDI instrument of channel's first program change, looked for in track first.
std::string ProgramInstrument(const TMidiFile& file, const TMidiTrack& track, int channel) {
    if (channel == MidiDrumChannel) {
        return {};
    }
    std::optional<std::uint8_t> program = FirstProgram(track, channel);
    for (std::size_t t = 0; !program && t < file.Tracks.size(); ++t) {
        program = FirstProgram(file.Tracks[t], channel);
    }
    return program ? std::string(GeneralMidiProgramName(*program)) : std::string();
}

// Note-ons of each channel of track, added to counts.
void CountNotes(const TMidiTrack& track, std::array<int, ChannelCount>& counts) {
    for (const TMidiEvent& event : track.Events) {
        if (event.Kind == TMidiEventKind::NoteOn) {
            ++counts[event.Channel & 0x0F];
        }
    }
}

bool SongTrackName(const std::string& name) {
    return std::find(SongMidiTrackNames.begin(), SongMidiTrackNames.end(), name) !=
           SongMidiTrackNames.end();
}

// The channel of the track's first channel event, else channel 1.
int FirstChannel(const TMidiTrack& track) {
    for (const TMidiEvent& event : track.Events) {
        if (event.Kind == TMidiEventKind::Program || event.Kind == TMidiEventKind::Controller) {
            return event.Channel;
        }
    }
    return 0;
}

} // namespace

std::vector<TMidiNoteTrack> MidiNoteTracks(const TMidiFile& file) {
    std::vector<TMidiNoteTrack> tracks;
    if (file.Format == 0) {
        std::array<int, ChannelCount> counts{};
        for (const TMidiTrack& track : file.Tracks) {
            CountNotes(track, counts);
        }
        for (int channel = 0; channel < ChannelCount; ++channel) {
            if (counts[static_cast<std::size_t>(channel)] > 0) {
                TMidiNoteTrack note;
                note.Channel = channel;
                note.Notes = counts[static_cast<std::size_t>(channel)];
                note.Instrument = ProgramInstrument(file, file.Tracks.front(), channel);
                tracks.push_back(std::move(note));
            }
        }
        return tracks;
    }
    for (std::size_t t = 0; t < file.Tracks.size(); ++t) {
        const TMidiTrack& track = file.Tracks[t];
        std::array<int, ChannelCount> counts{};
        CountNotes(track, counts);
        const std::string name = FirstText(track, TMidiEventKind::TrackName).value_or("");
        // A song track of rests comes back from its export as a length: a named track without
        // notes, past the first track, which names the song.
        if (t > 0 && SongTrackName(name) &&
            std::all_of(counts.begin(), counts.end(), [](int n) { return n == 0; })) {
            TMidiNoteTrack rests;
            rests.Track = t;
            rests.Channel = FirstChannel(track);
            rests.Name = name;
            tracks.push_back(std::move(rests));
            continue;
        }
        const std::optional<std::string> instrument = FirstText(track, TMidiEventKind::Instrument);
        for (int channel = 0; channel < ChannelCount; ++channel) {
            if (counts[static_cast<std::size_t>(channel)] > 0) {
                TMidiNoteTrack note;
                note.Track = t;
                note.Channel = channel;
                note.Name = name;
                note.Notes = counts[static_cast<std::size_t>(channel)];
                note.Instrument =
                    instrument ? *instrument : ProgramInstrument(file, track, channel);
                tracks.push_back(std::move(note));
            }
        }
    }
    return tracks;
}

TMidiTrackChoice DefaultMidiTrackChoice(const std::vector<TMidiNoteTrack>& tracks) {
    TMidiTrackChoice choice;
    choice.fill(NoNoteTrack);
    bool named = false;
    for (std::size_t n = 0; n < tracks.size(); ++n) {
        for (std::size_t t = 0; t < choice.size(); ++t) {
            if (tracks[n].Name == SongMidiTrackNames[t]) {
                named = true;
                if (choice[t] == NoNoteTrack) {
                    choice[t] = static_cast<int>(n);
                }
            }
        }
    }
    if (named) {
        return choice;
    }
    std::size_t next = 0;
    for (std::size_t n = 0; n < tracks.size() && next < choice.size(); ++n) {
        if (!tracks[n].Drums()) {
            choice[next++] = static_cast<int>(n);
        }
    }
    return choice;
}

bool MidiTrackChoiceNeeded(const std::vector<TMidiNoteTrack>& tracks) {
    return tracks.size() > static_cast<std::size_t>(TrackCount) ||
           std::any_of(tracks.begin(), tracks.end(),
                       [](const TMidiNoteTrack& track) { return track.Drums(); });
}
