/*
 * Reduces a stream of MIDI events to a short summary, taking each event once as it is told.
 * OutlineMidi passes a TOutliner to the event source, and the outliner writes straight into the
 * outline that is returned. The last entry of Tracks is the one being filled, so TrackStart must
 * come before that track's Event and TrackEnd calls.
 */
#include "MidiOutline.h"

namespace {

std::string Trimmed(const std::string& text) {
    // The length 5 is given because a plain C string would stop at the NUL and leave it out of the
    // set.
    const std::string blank(" \t\r\n\0", 5);
    const std::size_t first = text.find_first_not_of(blank);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

class TOutliner : public TMidiEventHandler {
  public:
    explicit TOutliner(TMidiOutline& outline) : FOutline(outline) {}

    void Header(std::uint16_t format, std::uint16_t division) override {
        FOutline.Format = format;
        FOutline.Division = division;
    }

    void TrackStart() override {
        FOutline.Tracks.emplace_back();
        // FirstChannel is 0 both for channel 0 and for no channel, so this flag, cleared for each
        // track, tells the two apart.
        FChannelSeen = false;
    }

    void Event(const TMidiEvent& event) override {
        TMidiTrackOutline& track = FOutline.Tracks.back();
        // The mask keeps the index within the 16 entries of Notes and FirstProgram.
        const std::size_t channel = event.Channel & 0x0F;
        switch (event.Kind) {
        case TMidiEventKind::NoteOn:
            ++track.Notes[channel];
            break;
        case TMidiEventKind::Program:
            if (track.FirstProgram[channel] < 0) {
                track.FirstProgram[channel] = event.Data1;
            }
            SeeChannel(track, event);
            break;
        case TMidiEventKind::Controller:
            SeeChannel(track, event);
            break;
        case TMidiEventKind::Tempo:
            // Each track counts its ticks from 0 again, so the list as a whole need not be in time
            // order.
            FOutline.TempoChanges.emplace_back(event.Tick, event.Tempo);
            break;
        case TMidiEventKind::TrackName:
            if (track.Name.empty()) {
                track.Name = Trimmed(event.Text);
            }
            break;
        case TMidiEventKind::Instrument:
            if (track.Instrument.empty()) {
                track.Instrument = Trimmed(event.Text);
            }
            break;
        case TMidiEventKind::NoteOff:
        case TMidiEventKind::TimeSignature:
            break;
        }
    }

    void TrackEnd(std::uint64_t endTick) override { FOutline.Tracks.back().EndTick = endTick; }

  private:
    void SeeChannel(TMidiTrackOutline& track, const TMidiEvent& event) {
        if (!FChannelSeen) {
            track.FirstChannel = event.Channel;
            FChannelSeen = true;
        }
    }

    TMidiOutline& FOutline;
    bool FChannelSeen = false;
};

} // namespace

TMidiOutline OutlineMidi(const TMidiEventSource& events) {
    TMidiOutline outline;
    TOutliner outliner(outline);
    // When the source raises, the half-filled outline is dropped with this call and never
    // returned.
    events(outliner);
    return outline;
}

TMidiOutline OutlineMidi(const TMidiFile& file) {
    return OutlineMidi([&file](TMidiEventHandler& handler) { TellMidiFile(file, handler); });
}
