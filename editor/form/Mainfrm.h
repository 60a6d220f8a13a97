#pragma once
// The song editor's main window and its state. The song, the edit point and the preview's stop
// flag live at module level, for the whole process, not in the window; the grid is a view of the
// song that nothing reads back.

#include "IniFile.h"
#include "KeyPanel.h"
#include "Label.h"
#include "NoteTable.h"
#include "RadioGroup.h"
#include "Song.h"
#include "SongPlayer.h"
#include "SongStore.h"
#include "SpinEdit.h"
#include "StepSelection.h"
#include "StringGrid.h"
#include "Tonegen.h"
#include "TrackSound.h"
#include "TrackSoundFile.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TSongHistory;
class TSongRecovery;
class TTrackerKeys;

// The song: steps 0..249 of every track are end marks after the window's creation; 250..254
// start as 0.
extern TSongPatterns SongPatterns;
// Each track's sound, in track order; a new window's tracks have ToneGen1's own.
extern TrackSounds SongSounds;
// The step that the next entered note is written to; 255 names no step.
extern std::uint8_t EditPoint;
// Set by Stop (and by closing the window) to end the track preview at its next step.
extern std::uint8_t StopRequested;

class TForm1 : public QWidget {
    // The texts' context in the translations is the class's own name.
    Q_DECLARE_TR_FUNCTIONS(TForm1)

  public:
    // The client area; the outer size of 1142 x 661 less a frame of 4 pixels on each side and a
    // caption bar of 19.
    static constexpr int ClientWidth = 1134;
    static constexpr int ClientHeight = 634;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TKeyPanel* Panel1 = nullptr;
    TKeyPanel* Panel2 = nullptr;
    TKeyPanel* Panel3 = nullptr;
    TKeyPanel* Panel4 = nullptr;
    TKeyPanel* Panel5 = nullptr;
    TKeyPanel* Panel6 = nullptr;
    TKeyPanel* Panel7 = nullptr;
    TKeyPanel* Panel8 = nullptr;
    TKeyPanel* Panel9 = nullptr;
    TKeyPanel* Panel10 = nullptr;
    TKeyPanel* Panel11 = nullptr;
    TKeyPanel* Panel12 = nullptr;
    TKeyPanel* Panel13 = nullptr;
    TKeyPanel* Panel14 = nullptr;
    TKeyPanel* Panel15 = nullptr;
    TKeyPanel* Panel16 = nullptr;
    TKeyPanel* Panel17 = nullptr;
    TKeyPanel* Panel18 = nullptr;
    TKeyPanel* Panel19 = nullptr;
    TKeyPanel* Panel20 = nullptr;
    TKeyPanel* Panel21 = nullptr;
    TKeyPanel* Panel22 = nullptr;
    TKeyPanel* Panel23 = nullptr;
    TKeyPanel* Panel24 = nullptr;
    TKeyPanel* Panel25 = nullptr;
    TKeyPanel* Panel26 = nullptr;
    TKeyPanel* Panel27 = nullptr;
    TKeyPanel* Panel28 = nullptr;
    TKeyPanel* Panel29 = nullptr;
    TKeyPanel* Panel30 = nullptr;
    TKeyPanel* Panel31 = nullptr;
    TKeyPanel* Panel32 = nullptr;
    TKeyPanel* Panel33 = nullptr;
    TKeyPanel* Panel34 = nullptr;
    TKeyPanel* Panel35 = nullptr;
    TKeyPanel* Panel36 = nullptr;
    TKeyPanel* Panel37 = nullptr;
    TKeyPanel* Panel38 = nullptr;
    TKeyPanel* Panel39 = nullptr;
    TKeyPanel* Panel40 = nullptr;
    TKeyPanel* Panel41 = nullptr;
    TLabel* c = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label14 = nullptr;
    TLabel* Label15 = nullptr;
    TLabel* Label16 = nullptr;
    TLabel* Label17 = nullptr;
    TLabel* Label18 = nullptr;
    TLabel* Label19 = nullptr;
    TLabel* Label20 = nullptr;
    TLabel* Label21 = nullptr;
    TLabel* Label22 = nullptr;
    TLabel* Label23 = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TLabel* Label24 = nullptr;
    TLabel* Label25 = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TLabel* Label26 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QPushButton* Button4 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    TLabel* Label27 = nullptr;
    TCSpinEdit* CSpinEdit1 = nullptr;
    std::unique_ptr<TToneGen> ToneGen1;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    TLabel* Label28 = nullptr;
    TLabel* Label29 = nullptr;

    // Fills the grid's titles and empties every track; "Clear Song" does the same.
    void FormCreate(QObject* Sender);
    // Moves the edit point to the step of column ACol and selects the track of row ARow.
    void StringGrid1SelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect);
    // "Clear Song".
    void Button4Click(QObject* Sender);

    // Sounds note i (0..41; 0 is a rest, which stays silent) for the tone multiplier times
    // 100 ms, then writes it, named s in the grid, into the selected track for as many steps as
    // the multiplier says, starting at the edit point.
    void addTone(std::uint8_t i, const QString& s);
    void Panel1Click(QObject* Sender);
    void Panel2Click(QObject* Sender);
    void Panel3Click(QObject* Sender);
    void Panel4Click(QObject* Sender);
    void Panel5Click(QObject* Sender);
    void Panel6Click(QObject* Sender);
    void Panel7Click(QObject* Sender);
    void Panel8Click(QObject* Sender);
    void Panel9Click(QObject* Sender);
    void Panel10Click(QObject* Sender);
    void Panel11Click(QObject* Sender);
    void Panel12Click(QObject* Sender);
    void Panel13Click(QObject* Sender);
    void Panel14Click(QObject* Sender);
    void Panel15Click(QObject* Sender);
    void Panel16Click(QObject* Sender);
    void Panel17Click(QObject* Sender);
    void Panel18Click(QObject* Sender);
    void Panel19Click(QObject* Sender);
    void Panel20Click(QObject* Sender);
    void Panel21Click(QObject* Sender);
    void Panel22Click(QObject* Sender);
    void Panel23Click(QObject* Sender);
    void Panel24Click(QObject* Sender);
    void Panel25Click(QObject* Sender);
    void Panel26Click(QObject* Sender);
    void Panel27Click(QObject* Sender);
    void Panel28Click(QObject* Sender);
    void Panel29Click(QObject* Sender);
    void Panel30Click(QObject* Sender);
    void Panel31Click(QObject* Sender);
    void Panel32Click(QObject* Sender);
    void Panel33Click(QObject* Sender);
    void Panel34Click(QObject* Sender);
    void Panel35Click(QObject* Sender);
    void Panel36Click(QObject* Sender);
    void Panel37Click(QObject* Sender);
    void Panel38Click(QObject* Sender);
    void Panel39Click(QObject* Sender);
    void Panel40Click(QObject* Sender);
    void Panel41Click(QObject* Sender);
    // Colour feedback: white keys share the first pair, black keys the second.
    void Panel1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Panel1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    void Panel4MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Panel4MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    // "Pause": enters rests.
    void Button1Click(QObject* Sender);

    // "Play one Track": plays the selected track from step 0 to its end mark, letting the
    // window handle its events between two steps; returns when the preview has ended.
    void Button6Click(QObject* Sender);
    // "Stop": ends the track preview at its next step and Play Song at once.
    void Button7Click(QObject* Sender);

    // Play Song: the whole song through the sound output; "Stop" ends it, and a track preview
    // running ends at its next step.
    SongPlayer* SongPlayer1 = nullptr;
    void PlaySongClick(QObject* Sender);
    // Play Song from the edit point's step.
    void PlaySongFromHereClick(QObject* Sender);
    // "Play one Track" from the edit point's step.
    void PlayTrackFromHereClick(QObject* Sender);
    // Play Song over the steps of the selection; with none, from the edit point.
    void PlaySelectionClick(QObject* Sender);
    // Stop when a song or a track preview plays; otherwise Play Song from the edit point.
    void PlayOrStopClick(QObject* Sender);

    // "Save to File" and "Load From File": ask for a file name and write or read the song.
    void Button2Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    // What "Load From File" does once it has a file: reads the song of path as one step of the
    // history, makes path the song's file and puts it first among the recent files. A file that
    // gives no song raises SongReadError and changes nothing: the song is read whole first.
    void LoadSongFile(const std::string& path);
    // The song as the window holds it: the store, the Tone Length text and the tracks' sounds.
    Song CurrentSong() const;
    // Makes song the window's whole song: the store, the tracks' sounds and the Tone Length box,
    // and paints the grid from it.
    void ShowSong(const Song& song);
    // Asks "Save changes to the song?" when the song has unsaved changes, before something
    // replaces it; true when it may be replaced (no changes, Discard, or a save that went
    // through), false for Cancel and for a save cancelled or failed, which keep everything.
    bool MayReplaceSong();

    // Beside the seed's controls: the song's history with the saved state and the computer
    // keyboard's note keys. The commands that only the menus show are the window's actions.
    TSongHistory* History = nullptr;
    // The recovery copy of the song while it has unsaved changes.
    std::unique_ptr<TSongRecovery> Recovery;
    TTrackerKeys* TrackerKeys = nullptr;

    // addTone with the note table's name of i, as one step of the history; successive entries
    // with the same joinId (>= 0) make one step together (the notes of a chord).
    void EnterNote(std::uint8_t i, int joinId = -1);
    // A note from the computer keyboard or a MIDI key: entered as a click on its key enters it
    // (a rest as "Pause"), the key shown pressed while the note sounds, but the window does not
    // wait for the sound. The next note cuts it short, so notes come out in order, each as its
    // key comes.
    void EnterNoteAtOnce(std::uint8_t i, int joinId = -1);
    // A note of a chord after its first: sounds note i at once as EnterNoteAtOnce does and writes
    // it into track t from step on, for the steps that the multiplier gives, leaving the edit
    // point where it is. One step of the history with the entries of the same joinId.
    void JoinChord(std::uint8_t i, int t, std::uint8_t step, int joinId);
    // The on-screen key of note i (1..41).
    TKeyPanel* Key(int i) const;
    // Moves the keyboard's focus from key from by step keys (clamped to the keyboard), and its
    // stop in the Tab order with it.
    void StepKeyFocus(TKeyPanel* from, int step);
    // Save: writes the song to the file last loaded or saved, with the bytes and errors of
    // "Save to File"; with no such file it is "Save to File".
    void SaveClick(QObject* Sender);
    // "End the Track Here": ends the selected track at the edit point (end marks up to step
    // 254), one step of the history.
    void EndTrackClick(QObject* Sender);

    // The block commands of the Edit menu, each one step of the history that takes the edit
    // point and the selection back with the song. They act on the selection, or without one on
    // the step at the edit point of the selected track (Transpose: on the whole track).
    // Copy puts the block on the system clipboard as text; Cut then turns it into rests.
    void CopyClick(QObject* Sender);
    void CutClick(QObject* Sender);
    // Writes the clipboard's block at the edit point of the selected track and moves the edit
    // point past it; a text that is no block changes nothing and the notice says why.
    void PasteClick(QObject* Sender);
    // Turns the block into rests; the edit point stays.
    void ClearClick(QObject* Sender);
    // Selects every track from step 0 to the end of the longest track.
    void SelectAllClick(QObject* Sender);
    // Insert puts rests at the block's steps and moves the rest of its tracks later; Remove
    // takes out the block's steps, or without a selection the step before the edit point, and
    // moves the rest of the tracks earlier. The All forms act on all four tracks.
    void InsertClick(QObject* Sender);
    void InsertAllClick(QObject* Sender);
    void RemoveClick(QObject* Sender);
    void RemoveAllClick(QObject* Sender);
    // Transpose by a semitone or an octave; a note that would leave C..e'' refuses it all.
    void SemitoneUpClick(QObject* Sender);
    void SemitoneDownClick(QObject* Sender);
    void OctaveUpClick(QObject* Sender);
    void OctaveDownClick(QObject* Sender);

    // The grid's selection as steps of the song; none while no more than one cell is selected.
    std::optional<StepSelection> Selection() const;
    void SetSelection(const std::optional<StepSelection>& selection);
    // Shows a short message of the block commands (a refused paste or transposition).
    std::function<void(const QString&)> OnNotice;

    // Edit > Track Sound... and a double click on a track's radio button: shapes the selected
    // track's sound in a dialog; OK makes it one step of the history, Cancel changes nothing.
    void TrackSoundClick(QObject* Sender);
    // Plays step value note for ms ms through ToneGen1 in the sound of track t, or in its own
    // sound when t names no track: the tone NoteTone gives, which Play Song renders too.
    void PlayInTrackSound(int t, std::uint8_t note, std::int16_t ms);
    void PlayInSound(const TrackSound& sound, std::uint8_t note, std::int16_t ms);

    // Mute and solo (TrackListening.cpp): how one listens, not part of the song, so no step of
    // the history, not saved and not in the recovery copy. Play Song, from Here, Selection and
    // the loop sound only the tracks heard; "Play one Track" and an entered note always sound.
    HeardTracks Muted;
    HeardTracks Soloed;
    // Play > Mute Track and Play > Solo Track: turn the selected track's mute or solo on or off.
    void MuteTrackClick(QObject* Sender);
    void SoloTrackClick(QObject* Sender);
    // The tracks that Play Song sounds now.
    HeardTracks Heard() const { return TracksHeard(Muted, Soloed); }

  protected:
    // A preview running when the window closes ends at its next step.
    void closeEvent(QCloseEvent* event) override;

  private:
    // Undo and redo put the edit point back and show it as a note entry does.
    friend class TSongHistory;

    // The track preview from step first to the selected track's end mark, as "Play one Track".
    void PlayTrackFrom(int first);
    // Shows step i beside "PlayPos:" and marks its cell in track t in the grid, or its whole
    // column for t = -1; i = -1 removes the mark and leaves the label. With paintNow both are on
    // screen before it returns, for a step that is about to sound while the thread is busy.
    void ShowPlayStep(int i, int t, bool paintNow);
    // Marks the edit point in the grid: the cell of the selected track at EditPoint.
    void ShowEditPoint();
    // Writes note i, named s, into track t at the edit point; empty steps of the other tracks
    // there become rests, and so do the end marks of every track before the edit point.
    void WriteStep(int t, std::uint8_t i, const QString& s) { WriteStepAt(t, EditPoint, i, s); }
    // The same at step at.
    void WriteStepAt(int t, std::uint8_t at, std::uint8_t i, const QString& s);
    // Sounds note i for ms in track t's sound; at once when the entry is EnterNoteAtOnce's.
    void SoundEntry(int t, std::uint8_t i, std::int16_t ms);
    // How long a note entered with the multiplier sounds, in ms, as the tone generator takes it.
    int EntrySoundMs() const;
    void CreateControls();
    void CreateKeyboard();
    void CreateToneGen();
    void SetTabOrder();
    void CreateEditCommands();
    void CreateBlockCommands();
    // The selection, or the step at the edit point of the selected track; none where the edit
    // point names no step of the song or no track is selected.
    std::optional<StepSelection> Block() const;
    // Shows the song's steps of the tracks and steps of area in the grid.
    void ShowSteps(const StepSelection& area);
    // Shows every step of the song: after a block command, which may lengthen tracks before the
    // block (SongBlocks.h).
    void ShowAllSteps() { ShowSteps({0, TrackCount - 1, 0, SongLength - 1}); }
    void Notice(const QString& text);
    void Transpose(int semitones);
    void InsertOrRemove(bool insert, bool allTracks);
    // Names the sound values that a load could not read, in one box.
    void ShowSoundProblems(const std::vector<SoundProblem>& problems);
    // Writes the song to path and marks it saved there.
    void WriteSongFile(const std::string& path);
    // Shows mute and solo: the marks beside the tracks' names, the rows not heard dimmed, and
    // tells the song player which tracks it sounds.
    void ShowListening();

    // Track previews running, nested ones counted apart.
    int FPreviewsRunning = 0;
    // An entry of EnterNoteAtOnce or JoinChord is running: its note does not hold the window.
    bool FSoundAtOnce = false;
};
