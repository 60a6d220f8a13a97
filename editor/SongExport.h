#pragma once
// "Export Song as WAV...": asks for a file name and a layout (stereo or four channels, one a
// track) and writes the song's sound as qmv-render writes it. The file appears whole or not at
// all; a failure raises std::system_error naming the file and the reason.

#include "SongStore.h"
#include "TrackSound.h"

#include <QFileDialog>
#include <string>

// The dialog, with the two layouts as its name filters, stereo first.
QFileDialog* CreateExportDialog(QWidget* parent);

// Runs dialog, opened where the song's own file songFile is and suggesting its name, and writes
// song, each track in its sound, to the file chosen, in the layout of the filter chosen; nothing
// when the dialog is cancelled.
void ExportSong(QFileDialog& dialog, const TSongPatterns& song, const TrackSounds& sounds,
                const std::string& songFile);
