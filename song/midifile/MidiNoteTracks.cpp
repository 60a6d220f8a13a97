/*
 * Lists the parts of a MIDI file that can become song tracks, and proposes which of them go to the
 * four tracks. The list is made from an outline holding each track's note counts by channel, its
 * names and its first programs; a whole file is outlined first. The proposal works on the finished
 * list, and its numbers are positions in that list, not track numbers of the file.
 */
#include "MidiNoteTracks.h"

#include "GeneralMidiPrograms.h"
#include "SongMidi.h"

#include <algorithm>

namespace {

bool SongTrackName(const std::string& name) {
    return std::find(SongMidiTrackNames.begin(), SongMidiTrackNames.end(), name) !=
           SongMidiTrackNames.end();
}

// The General MIDI instrument of channel's first program change, looked for in track first.
std::string ProgramInstrument(const TMidiOutline& file, std::size_t track, int channel) {
    // On the drum channel a program does not choose a melodic instrument, so no name is given.
    if (channel == MidiDrumChannel) {
        return {};
    }
    const auto channelIndex = static_cast<std::size_t>(channel);
    int program = file.Tracks[track].FirstProgram[channelIndex];
    // A negative program means that none was found. The search then goes through the tracks in
    // file order and stops at the first that has one for the channel.
    for (std::size_t t = 0; program < 0 && t < file.Tracks.size(); ++t) {
        program = file.Tracks[t].FirstProgram[channelIndex];
    }
    return program < 0 ? std::string()
                       : std::string(GeneralMidiProgramName(static_cast<std::uint8_t>(program)));
}

} // namespace

std::vector<TMidiNoteTrack> MidiNoteTracks(const TMidiOutline& file) {
    std::vector<TMidiNoteTrack> tracks;
    // In format 0 the channels take the place of tracks, so the notes are added up by channel and
    // each channel with notes makes one entry.
    if (file.Format == 0) {
        std::array<int, MidiChannelCount> counts{};
        for (const TMidiTrackOutline& track : file.Tracks) {
            for (std::size_t channel = 0; channel < counts.size(); ++channel) {
                counts[channel] += track.Notes[channel];
            }
        }
        for (int channel = 0; channel < MidiChannelCount; ++channel) {
            if (counts[static_cast<std::size_t>(channel)] > 0) {
                TMidiNoteTrack note;
                note.Channel = channel;
                note.Notes = counts[static_cast<std::size_t>(channel)];
                // A count above 0 means that the file has at least one track, so track 0 exists.
                note.Instrument = ProgramInstrument(file, 0, channel);
                tracks.push_back(std::move(note));
            }
        }
        return tracks;
    }
    for (std::size_t t = 0; t < file.Tracks.size(); ++t) {
        const TMidiTrackOutline& track = file.Tracks[t];
        // A song track of rests comes back from its export as a length: a named track without
        // notes, past the first track, which names the song.
        if (t > 0 && SongTrackName(track.Name) &&
            std::all_of(track.Notes.begin(), track.Notes.end(), [](int n) { return n == 0; })) {
            TMidiNoteTrack rests;
            rests.Track = t;
            rests.Channel = track.FirstChannel;
            rests.Name = track.Name;
            tracks.push_back(std::move(rests));
            continue;
        }
        // A track with notes on several channels is split: notes on channels 0 and 3 make two
        // entries with the same Track and Name.
        for (int channel = 0; channel < MidiChannelCount; ++channel) {
            const int notes = track.Notes[static_cast<std::size_t>(channel)];
            if (notes > 0) {
                TMidiNoteTrack note;
                note.Track = t;
                note.Channel = channel;
                note.Name = track.Name;
                note.Notes = notes;
                // The instrument named in the track itself goes before the one its program
                // implies.
                note.Instrument = !track.Instrument.empty() ? track.Instrument
                                                            : ProgramInstrument(file, t, channel);
                tracks.push_back(std::move(note));
            }
        }
    }
    return tracks;
}

std::vector<TMidiNoteTrack> MidiNoteTracks(const TMidiFile& file) {
    return MidiNoteTracks(OutlineMidi(file));
}

TMidiTrackChoice DefaultMidiTrackChoice(const std::vector<TMidiNoteTrack>& tracks) {
    TMidiTrackChoice choice;
    choice.fill(NoNoteTrack);
    bool named = false;
    for (std::size_t n = 0; n < tracks.size(); ++n) {
        for (std::size_t t = 0; t < choice.size(); ++t) {
            if (tracks[n].Name == SongMidiTrackNames[t]) {
                named = true;
                // When two entries share a name, the first keeps the place.
                if (choice[t] == NoNoteTrack) {
                    choice[t] = static_cast<int>(n);
                }
            }
        }
    }
    // One matching name is enough to settle the choice by names alone; song tracks without a match
    // stay at NoNoteTrack.
    if (named) {
        return choice;
    }
    // With no name to go by, entries that are not drums fill the song tracks in order: drums,
    // piano, bass gives 1, 2 and twice NoNoteTrack.
    std::size_t next = 0;
    for (std::size_t n = 0; n < tracks.size() && next < choice.size(); ++n) {
        if (!tracks[n].Drums()) {
            choice[next++] = static_cast<int>(n);
        }
    }
    return choice;
}

// The user has to choose when there are more entries than song tracks, or when one of them is
// drums, which the default leaves out unless its name matches.
bool MidiTrackChoiceNeeded(const std::vector<TMidiNoteTrack>& tracks) {
    return tracks.size() > static_cast<std::size_t>(TrackCount) ||
           std::any_of(tracks.begin(), tracks.end(),
                       [](const TMidiNoteTrack& track) { return track.Drums(); });
}
