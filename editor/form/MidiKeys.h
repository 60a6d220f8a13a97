#pragma once
// Notes from a MIDI keyboard as note entry in the window. A note-on on any channel enters its
// note in the selected track at once, as a typed key does (EnterNoteAtOnce): MIDI key 60 is "C",
// note 1, and a key outside 60..100 is moved by whole octaves into it. A key pressed while
// another is still held joins that one's chord: it is written at the chord's step in the next
// track down, and the chord is one step of undo; a key more than the tracks below can take is
// not entered, and the notice says so once a chord. The sustain pedal (controller 64) going down
// enters a rest, as "Pause" does.

#include "MidiEvent.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <set>

class TForm1;

class TMidiKeys : public QObject {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(TMidiKeys)

  public:
    static constexpr int FirstKey = 60; // "C"
    static constexpr int LastKey = 100; // "e''"
    static constexpr int SustainPedal = 64;

    explicit TMidiKeys(TForm1& form);

    // The note index (1..41) that MIDI key (0..127) enters.
    static int NoteOfKey(int key);

    void Take(const midi::TMidiEvent& event);

    // The MIDI keys for the help, as TTrackerKeys::HelpLines gives its own.
    static QStringList HelpLines();

    // Says why a note of a chord was not entered.
    std::function<void(const QString&)> OnNotice;

  private:
    void NoteOn(int key);

    TForm1& FForm;
    std::set<int> FHeld;
    // The chord of the keys held: where its first note went, how many notes it has.
    std::uint8_t FChordStep = 0;
    int FChordTrack = -1;
    int FChordNotes = 0;
    int FChordId = 0;
    bool FChordTold = false;
    bool FPedalDown = false;
};
