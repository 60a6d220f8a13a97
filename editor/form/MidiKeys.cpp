/*
 * Take sorts MIDI events, and NoteOn makes a pressed key either the first note of a chord or one
 * that joins it. FHeld decides: a key starts a chord when no other is held. The first note fixes
 * the step, track and id that JoinChord gets for later ones.
 */
#include "MidiKeys.h"

#include "Mainfrm.h"

TMidiKeys::TMidiKeys(TForm1& form) : QObject(&form), FForm(form) {}

// Key 59 rises to 71, note 12, and key 101 drops to 89, note 30; the range spans more than an
// octave, so neither loop overshoots it.
int TMidiKeys::NoteOfKey(int key) {
    while (key < FirstKey) {
        key += 12;
    }
    while (key > LastKey) {
        key -= 12;
    }
    return key - FirstKey + 1;
}

QStringList TMidiKeys::HelpLines() {
    return {
        tr("MIDI key (Play > MIDI Input)\tenter its note as a typed key does; key 60 is \"C\", "
           "others move by octaves onto the keyboard; a key pressed while one is held joins "
           "its step in the next track down"),
        tr("MIDI sustain pedal\tenter a rest, as \"Pause\""),
    };
}

void TMidiKeys::Take(const midi::TMidiEvent& event) {
    switch (event.Kind) {
    case midi::TEventKind::NoteOn:
        NoteOn(event.Number);
        break;
    case midi::TEventKind::NoteOff:
        FHeld.erase(event.Number);
        break;
    case midi::TEventKind::Control:
        if (event.Number != SustainPedal) {
            break;
        }
        // Values of 70, 90 and 127 in a row enter one rest.
        if (event.Value >= 64 && !FPedalDown) {
            FForm.EnterNoteAtOnce(RestStep);
        }
        FPedalDown = event.Value >= 64;
        break;
    }
}

void TMidiKeys::NoteOn(int key) {
    const auto note = static_cast<std::uint8_t>(NoteOfKey(key));
    // A key struck again while held (a second note-on without its note-off) starts afresh.
    FHeld.erase(key);
    if (FHeld.empty()) {
        FHeld.insert(key);
        // The id keeps to the range the history takes (0 and above), a new one every chord.
        FChordId = (FChordId + 1) & 0x3FFFFFFF;
        // Taken before EnterNoteAtOnce moves EditPoint on; read later, joining notes would land
        // past the first.
        FChordStep = EditPoint;
        FChordTrack = FForm.RadioGroup1->ItemIndex();
        FChordNotes = 1;
        FChordTold = false;
        FForm.EnterNoteAtOnce(note, FChordId);
        return;
    }
    // Held even if refused below, so the chord lasts until every key is up.
    FHeld.insert(key);
    const int track = FChordTrack + FChordNotes;
    if (FChordTrack < 0 || track >= TrackCount) {
        if (!FChordTold && OnNotice) {
            OnNotice(tr("The chord has more notes than tracks from the selected one down: "
                        "the notes beyond Right are not entered."));
        }
        FChordTold = true;
        return;
    }
    ++FChordNotes;
    FForm.JoinChord(note, track, FChordStep, FChordId);
}
