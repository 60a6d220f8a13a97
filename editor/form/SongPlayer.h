#pragma once
// Play Song: the song in stereo through the sound output, from a step to the song's end or over
// a range of steps, made step by step by the song's sound rule and fed to the output as one
// stream from a timer on the window's thread. Only a step or two are queued ahead, so that Stop
// ends the sound at once and an edit is heard from the next step made. The step being played
// comes from the stream's own frame clock, read on the same timer, never from the audio thread.
//
// With the loop on, the steps start again at the first one when the last has been queued, in
// the same stream: the device gets one pass after the other with nothing between them.
//
// One sound plays at a time: another sound (a key's note) takes the output over, and the song
// goes on from the step it had reached once that sound has ended. A stop of the output by
// anyone ends the song.

#include "SongSound.h"
#include "SoundOutput.h"
#include "SongStore.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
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
    void Play() { PlayFrom(0); }
    // Plays the song from step first to its end, as Play does; a first at or past the song's
    // end plays nothing. The end is the song's as it stands when each pass reaches it.
    void PlayFrom(int first);
    // Plays steps first to last (within 0..SongLength - 1), the song's end or not, as Play
    // does; nothing when last is before first.
    void PlaySteps(int first, int last);
    // Ends the song at once; nothing when it is not playing.
    void Stop();
    bool IsPlaying() const { return FStream.Valid(); }
    // The output's play number of the stream now carrying the song; 0 when not playing.
    std::uint64_t StreamSerial() const { return FStream.Serial(); }

    // The tracks that sound; the others are rests, from the next step made on.
    void SetHeard(HeardTracks heard) { FHeard = heard; }
    HeardTracks Heard() const { return FHeard; }

    // Whether a play that reaches its last step starts again at its first; read at every pass.
    void SetLoop(bool loop) { FLoop = loop; }
    bool Loop() const { return FLoop; }

    // Hears of the step being played at every tick while the song plays, and of -1 once it has
    // ended or been stopped.
    std::function<void(int step)> OnStep;

  private:
    // A step queued to the stream and the stream's frame where it begins.
    struct QueuedStep {
        std::uint64_t Frame;
        int Step;
    };

    void Begin(int first, std::optional<int> last);
    void Start(int step);
    void Tick();
    // The play's last step: its own, or the song's last as it now stands.
    int LastStep() const;
    // Wraps the next step round to the first once the loop is on and the last was queued; false
    // when there is no step left to queue.
    bool HasNextStep();
    // Queues steps until two are ahead of the device; false once the stream took no more.
    bool Feed();
    // The step the device is playing in the current stream; forgets the steps played before it.
    int PlayingStep();
    void Finish();

    const TSongPatterns& FSong;
    const TrackSounds& FSounds;
    SongRenderer FRenderer;
    QTimer FTimer;
    std::vector<std::int16_t> FStep;
    // The stream that plays the song; its end stops what it still plays.
    platform::SoundStream FStream;
    int FFirst = 0;                  // the step a pass starts at
    std::optional<int> FLast;        // the step a pass ends at; none for the song's end
    int FNextStep = 0;               // the next step to queue
    std::uint64_t FFramesQueued = 0; // frames queued to the stream since it started
    std::deque<QueuedStep> FQueued;  // from the step being played on
    bool FLoop = false;
    bool FEnded = false;
    HeardTracks FHeard = AllTracksHeard;
};
