#pragma once
// The song's history: one undo stack of the window's changes to the song, and the file that the
// song was last loaded from or saved to. A change is recorded around the handler that makes it:
// the song before, the handler, the song after; it becomes one step of the history when the song
// differs. Undo and redo put back the store, the tracks' sounds, the grid cells of every step they
// change, the edit point with its label, the grid's selection and, for a load, the Tone Length
// text. The stack is clean while the song is the one last loaded or saved.

#include "SongStore.h"
#include "TrackSound.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <string>

class TForm1;

// What a step of the history takes back: the song and where the next note goes.
struct TSongState {
    TSongPatterns Patterns{};
    TrackSounds Sounds{};
    std::uint8_t EditPoint = 0;
    // "Current Edit Point:" shows -1 for column 0, where EditPoint holds 255.
    QString EditPointCaption;
    QString ToneLength;
    // The file that a plain save writes to; only a load changes it within a step.
    std::string FileName;
    // The grid's selection and its anchor, in grid cells: where the user stood.
    QRect Selection;
    QPoint Anchor;
};

class TSongHistory : public QObject {
  public:
    // Steps kept before the oldest is dropped.
    static constexpr int UndoLimit = 1000;

    explicit TSongHistory(TForm1& form);

    QUndoStack& Stack() { return FStack; }

    // Runs change and, when it changed the song (steps, sounds or Tone Length), pushes one step
    // named text. A change that raises part way is recorded too, with what it changed before, and
    // the exception goes on to the caller. A change recorded inside another one belongs to it.
    // With joinId >= 0, a step recorded right after one of the same joinId (nothing saved
    // between) joins it: one step named "Chord" takes both back.
    void Record(const QString& text, const std::function<void()>& change, int joinId = -1);

    // The song is the one last loaded from or saved to FileName(), Tone Length text included,
    // even while that text is still being typed.
    bool IsClean() const;
    // Marks the song as the content of path, the file that a plain save writes from now on.
    void SetSaved(const std::string& path);
    // Makes path the file that a plain save writes, as part of the change being recorded (a
    // load), so that undoing the change puts the earlier file back.
    void SetFileName(const std::string& path);
    // Empty until a load or a save succeeds.
    const std::string& FileName() const { return FFileName; }
    // Hears of every change of FileName(): a load, a save to another file, an undo past a load.
    std::function<void()> OnFileName;
    // How many times the song has been marked saved (by a save or a load) since the start.
    int SaveCount() const { return FSaveCount; }

    // A Tone Length typed since the last step becomes a step of its own when its editing ends,
    // so that it is saved or asked about like any change of the song.
    void RecordTypedToneLength();

    TSongState Capture() const;
    // Puts state back into the store, the grid and the edit point; the Tone Length box too when
    // withToneLength is set, and the file of a plain save when withFileName is.
    void Restore(const TSongState& state, bool withToneLength, bool withFileName);

  private:
    TForm1& FForm;
    QUndoStack FStack;
    std::string FFileName;
    bool FRecording = false;
    int FSaveCount = 0;
    // The Tone Length text as the latest step, load or save left it.
    QString FToneLength;
};
