#pragma once
// "Export Song as WAV..." and "Export Tracks...": ask for a file name and a type, and write the
// song's sound as qmv-render writes it: the whole song in the layout and format of the type
// chosen (WAV stereo or four channels, FLAC, Ogg Vorbis, MP3), or one mono file per track that
// holds notes ("song-Front.wav" beside the name chosen). A name whose extension names a format
// is written in that format. Each file appears whole or not at all; a failure raises an error
// naming the file and the reason (an encoder the machine lacks among them).

#include "SongSound.h"
#include "SongStore.h"
#include "TrackSound.h"

#include <QCheckBox>
#include <QFileDialog>
#include <string>

// The dialog of the song, with its types as name filters, WAV stereo first, and the box "Only
// the tracks heard" below them.
QFileDialog* CreateExportDialog(QWidget* parent);
// The box of dialog, shown while a track is muted or soloed.
QCheckBox* OnlyHeardBox(const QFileDialog& dialog);

// Runs dialog, opened where the song's own file songFile is and suggesting its name, and writes
// song, each track in its sound, to the file chosen, in the layout and format of the type
// chosen; with the box ticked, only the tracks heard sound. Nothing when the dialog is
// cancelled.
void ExportSong(QFileDialog& dialog, const TSongPatterns& song, const TrackSounds& sounds,
                const std::string& songFile, HeardTracks heard = AllTracksHeard);

// The dialog of the tracks, with one type a format.
QFileDialog* CreateTracksExportDialog(QWidget* parent);
// Runs dialog as ExportSong does and writes one mono file per track that holds notes, each as
// long as the song, named after the file chosen and the track: "song-Front.wav".
void ExportTracks(QFileDialog& dialog, const TSongPatterns& song, const TrackSounds& sounds,
                  const std::string& songFile);
