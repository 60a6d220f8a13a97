#pragma once
// "Export Song as MIDI..." and "Import MIDI...": the song's notes to and from a Standard MIDI
// File (see SongMidi.h for the file's layout and the import's rules).

#include "Mainfrm.h"

#include <QFileDialog>

// The dialog of the export: a MIDI file to write, ".mid" added to a name without a suffix.
QFileDialog* CreateMidiExportDialog(QWidget* parent);
// The dialog of the import, titled "Import MIDI": an existing MIDI file (or any file).
QFileDialog* CreateMidiImportDialog(QWidget* parent);

// Runs dialog and writes form's song to the file chosen, named after the song's own file or,
// before the song has one, after the file written. The file appears whole or not at all; a
// failure raises std::system_error naming the file and the reason. Nothing when cancelled.
void ExportSongAsMidi(QFileDialog& dialog, const TForm1& form);

// Asks first when the song has unsaved changes (SaveQuestion.h); Cancel changes nothing.
// Runs dialog and replaces form's song with the notes of the file chosen, as one step of the
// history; the song's own file, its Tone Length and the edit point stay. A file with more note
// tracks than the song's four, or with drums, first asks which goes where (MidiTrackChoiceDialog,
// opened on the default choice); Cancel there imports nothing. A box then names the note tracks
// left out with their notes and says how many notes were dropped, moved or cut, if any. A file that
// cannot be read, is no Standard MIDI File or is damaged raises platform::Exception naming the file
// and the problem, and the song is not changed. Nothing when cancelled.
void ImportMidi(QFileDialog& dialog, TForm1& form);
