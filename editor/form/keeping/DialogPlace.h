#pragma once
// Where a file dialog of the song opens: in the folder of the song's own file, else in the
// folder of the file last chosen in any dialog, else where it last was; a dialog that writes
// suggests the song's name with its own extension ("song.snd", "song.wav").

#include <QFileDialog>
#include <QString>
#include <string>

// songFile is the song's own file (empty for a new song, which suggests no name); suffix is the
// extension of the file the dialog writes, without its dot, or empty for a dialog that reads.
void PlaceFileDialog(QFileDialog& dialog, const std::string& songFile, const QString& suffix);
