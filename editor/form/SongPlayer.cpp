#include "SongPlayer.h"

#include "SoundOutput.h"

#include <algorithm>

namespace {

// Ticks often enough that the queue, refilled whenever a step or less is left, never runs dry.
constexpr int TickMs = 10;
constexpr std::size_t QueueAhead = 2 * StepFrames;

} // namespace

SongPlayer::SongPlayer(const TSongPatterns& song, const TrackSounds& sounds, QObject* parent)
    : QObject(parent), FSong(song), FSounds(sounds), FRenderer(sounds), FStep(2 * StepFrames) {
    FTimer.setInterval(TickMs);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

SongPlayer::~SongPlayer() = default;

void SongPlayer::PlayFrom(int first) {
    Begin(first, std::nullopt);
}

void SongPlayer::PlaySteps(int first, int last) {
    Begin(first, std::min(last, SongLength - 1));
}

void SongPlayer::Begin(int first, std::optional<int> last) {
    Stop();
    FFirst = std::max(first, 0);
    FLast = last;
    if (FFirst > LastStep()) {
        return;
    }
    // Every image the song needs exists before its first frame, so that playing never waits.
    if (FRenderer.Sounds() != FSounds) {
        FRenderer = SongRenderer(FSounds);
    }
    platform::waveOutSetVolume(0, 0xFFFFFFFF);
    Start(FFirst);
}

int SongPlayer::LastStep() const {
    return FLast ? *FLast : SongSteps(FSong) - 1;
}

void SongPlayer::Start(int step) {
    FNextStep = step;
    FFramesQueued = 0;
    FQueued.clear();
    FEnded = false;
    FStream.Forget();
    FStream = platform::SoundStream::Start();
    if (!FStream.Valid() || !Feed()) {
        Finish();
        return;
    }
    FTimer.start();
    if (OnStep) {
        OnStep(step);
    }
}

void SongPlayer::Stop() {
    if (!IsPlaying()) {
        return;
    }
    FStream.Stop();
    Finish();
}

void SongPlayer::Finish() {
    FTimer.stop();
    FStream.Forget();
    if (OnStep) {
        OnStep(-1);
    }
}

bool SongPlayer::HasNextStep() {
    if (FNextStep > LastStep() && FLoop) {
        FNextStep = FFirst;
    }
    return FNextStep <= LastStep();
}

bool SongPlayer::Feed() {
    // A sound changed while the song plays is heard from the next step made.
    if (FRenderer.Sounds() != FSounds) {
        FRenderer = SongRenderer(FSounds);
    }
    while (!FEnded && HasNextStep() &&
           FStream.FramesQueued() + StepFrames <= QueueAhead) {
        FRenderer.RenderStep(FSong, FNextStep, SongChannels::Stereo, FStep, FHeard);
        if (!FStream.Append(FStep.data(), StepFrames)) {
            return false;
        }
        FQueued.push_back({FFramesQueued, FNextStep});
        FFramesQueued += StepFrames;
        ++FNextStep;
    }
    if (!FEnded && !HasNextStep()) {
        FStream.End();
        FEnded = true;
    }
    return true;
}

int SongPlayer::PlayingStep() {
    const std::uint64_t taken = FStream.FramesTaken();
    while (FQueued.size() > 1 && FQueued[1].Frame <= taken) {
        FQueued.pop_front();
    }
    return FQueued.empty() ? FNextStep : FQueued.front().Step;
}

void SongPlayer::Tick() {
    if (platform::LastPlaySerial() != FStream.Serial()) {
        // Another sound has taken the output; go on once it has ended.
        if (platform::IsSoundPlaying()) {
            return;
        }
        FNextStep = PlayingStep();
        if (!HasNextStep()) {
            Finish();
            return;
        }
        Start(FNextStep);
        return;
    }
    // Still the latest play: once ended, the stream has finished when it no longer plays.
    const bool finished = FEnded && !platform::IsSoundPlaying();
    if (finished && FLoop && FFirst <= LastStep()) {
        // The loop was turned on after the last step had been queued: the next pass follows in
        // a stream of its own.
        Start(FFirst);
        return;
    }
    if (finished || !Feed()) {
        Finish();
        return;
    }
    if (OnStep) {
        OnStep(PlayingStep());
    }
}
