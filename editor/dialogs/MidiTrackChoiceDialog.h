#pragma once
// The choice of Import MIDI, for a file with more note tracks than the song has tracks or with
// drums: the file's note tracks in a table (track, name, channel, notes, instrument, and the song
// tracks it goes to) and a list for each of Front, Rear, Left and Right that names the note track
// it takes, or none. It opens on the choice it is given; OK, the default button (so Return),
// takes the choice shown, Cancel (or Escape) takes none.

#include "MidiNoteTracks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <array>
#include <string>
#include <vector>

class QComboBox;
class QTableWidget;

// A text of the file (a name, an instrument) as Unicode: UTF-8 where its bytes are, else
// Latin-1, which any bytes are.
QString MidiText(const std::string& bytes);
// A note track for the user: "track 3 "Piano", channel 1", "track 1, channel 10 (drums)".
QString MidiNoteTrackName(const TMidiNoteTrack& track);
// The same with its notes: "track 3 "Piano", channel 1: 340 notes".
QString MidiNoteTrackNotes(const TMidiNoteTrack& track);

class MidiTrackChoiceDialog : public QDialog {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(MidiTrackChoiceDialog)

  public:
    MidiTrackChoiceDialog(const QString& fileName, std::vector<TMidiNoteTrack> tracks,
                          const TMidiTrackChoice& choice, QWidget* parent);

    TMidiTrackChoice Choice() const;

    // The list of song track t (0 Front .. 3 Right): item 0 is none, item n + 1 note track n.
    QComboBox* TrackBox(int t) const { return FBoxes[static_cast<std::size_t>(t)]; }
    // One row a note track, in file order.
    QTableWidget* Table() const { return FTable; }

  private:
    // Writes into the table's last column where each note track goes.
    void ShowChoice();
    void FitTable();

    std::vector<TMidiNoteTrack> FTracks;
    std::array<QComboBox*, TrackCount> FBoxes{};
    QTableWidget* FTable = nullptr;
};
