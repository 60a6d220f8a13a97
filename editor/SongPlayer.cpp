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

SongPlayer::~SongPlayer() {
    if (IsPlaying() && platform::LastPlaySerial() == FSerial)
        platform::PlaySound(nullptr, 0, 0);
}

void SongPlayer::Play() {
    Stop();
    if (SongSteps(FSong) == 0)
        return;
    // Every image the song needs exists before its first frame, so that playing never waits.
    if (FRenderer.Sounds() != FSounds)
        FRenderer = SongRenderer(FSounds);
    platform::waveOutSetVolume(0, 0xFFFFFFFF);
    Start(0);
}

void SongPlayer::Start(int step) {
    FFirstStep = step;
    FNextStep = step;
    FEnded = false;
    FSerial = platform::StartStream();
    if (FSerial == 0 || !Feed()) {
        Finish();
        return;
    }
    FTimer.start();
    if (OnStep)
        OnStep(step);
}

void SongPlayer::Stop() {
    if (!IsPlaying())
        return;
    if (platform::LastPlaySerial() == FSerial)
        platform::PlaySound(nullptr, 0, 0);
    Finish();
}

void SongPlayer::Finish() {
    FTimer.stop();
    FSerial = 0;
    if (OnStep)
        OnStep(-1);
}

bool SongPlayer::Feed() {
    const int steps = SongSteps(FSong);
    // A sound changed while the song plays is heard from the next step made.
    if (FRenderer.Sounds() != FSounds)
        FRenderer = SongRenderer(FSounds);
    while (FNextStep < steps && platform::StreamFramesQueued(FSerial) + StepFrames <= QueueAhead) {
        FRenderer.RenderStep(FSong, FNextStep, SongChannels::Stereo, FStep);
        if (!platform::AppendToStream(FSerial, FStep.data(), StepFrames))
            return false;
        ++FNextStep;
    }
    if (FNextStep >= steps && !FEnded) {
        platform::EndStream(FSerial);
        FEnded = true;
    }
    return true;
}

int SongPlayer::PlayingStep() const {
    const std::uint64_t taken = platform::StreamFramesTaken(FSerial);
    const int step = FFirstStep + static_cast<int>(taken / StepFrames);
    return std::clamp(step, FFirstStep, std::max(FFirstStep, FNextStep - 1));
}

void SongPlayer::Tick() {
    if (platform::LastPlaySerial() != FSerial) {
        // Another sound has taken the output; go on once it has ended.
        if (platform::IsSoundPlaying())
            return;
        const int step = PlayingStep();
        if (step >= SongSteps(FSong)) {
            Finish();
            return;
        }
        Start(step);
        return;
    }
    // Still the latest play: once ended, the stream has finished when it no longer plays.
    const bool finished = FEnded && !platform::IsSoundPlaying();
    if (finished || !Feed()) {
        Finish();
        return;
    }
    if (OnStep)
        OnStep(PlayingStep());
}
