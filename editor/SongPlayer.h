#pragma once
// Play Song: the whole song in stereo through the sound output, from step 0, made step by step
// by the song's sound rule and fed to the output as one stream from a timer on the window's
// thread. Only a step or two are queued ahead, so that Stop ends the sound at once and an edit
// is heard from the next step made. The step being played comes from the stream's own frame
// clock, read on the same timer, never from the audio thread.
//
// One sound plays at a time: another sound (a key's note) takes the output over, and the song
// goes on from the step it had reached once that sound has ended. A stop of the output by
// anyone ends the song.

#include "SongSound.h"
#include "SongStore.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

class SongPlayer : public QObject {
  public:
    // Plays song, each track in its sound of sounds; both must outlive the player and are read
    // afresh for every step. The images of every sound are built before the song starts, and
    // again before the next step when a sound has changed.
    SongPlayer(const TSongPatterns& song, const TrackSounds& sounds, QObject* parent = nullptr);
    ~SongPlayer() override;

    // Plays the song from step 0 at full device volume, replacing whatever sound is playing. A
    // song without steps plays nothing.
    void Play();
    // Ends the song at once; nothing when it is not playing.
    void Stop();
    bool IsPlaying() const { return FSerial != 0; }
    // The output's play number of the stream now carrying the song; 0 when not playing.
    std::uint64_t StreamSerial() const { return FSerial; }

    // Hears of the step being played at every tick while the song plays, and of -1 once it has
    // ended or been stopped.
    std::function<void(int step)> OnStep;

  private:
    void Start(int step);
    void Tick();
    // Queues steps until two are ahead of the device; false once the stream took no more.
    bool Feed();
    // The step the device is playing in the current stream.
    int PlayingStep() const;
    void Finish();

    const TSongPatterns& FSong;
    const TrackSounds& FSounds;
    SongRenderer FRenderer;
    QTimer FTimer;
    std::vector<std::int16_t> FStep;
    std::uint64_t FSerial = 0;
    int FFirstStep = 0; // the step of the stream's first frame
    int FNextStep = 0;  // the next step to queue
    bool FEnded = false;
};
