/*
 * Books what the audio callback takes from each sound into the play history, two serial marks and
 * a running clock. Taken and Released advance the marks and wake waiters; EndOfBuffer then moves
 * the clock on by a whole buffer. Reset needs the callback stopped.
 */
#include "PlayLedger.h"

#include "Futex.h"

namespace platform {

namespace {

// Load and store are separate steps, so the mark stays monotonic only with one writer at a time.
// At 7, a late 5 changes nothing.
void RaiseTo(std::atomic<std::uint64_t>& value, std::uint64_t to) {
    if (value.load(std::memory_order_relaxed) < to) {
        value.store(to, std::memory_order_release);
    }
}

} // namespace

void PlayLedger::Taken(Sound& sound, std::uint64_t at, std::size_t frames, std::int64_t now) {
    // A sound can finish without yielding another frame; that call must still get through to
    // release it.
    if (frames == 0 && !sound.finished) {
        return;
    }
    PlayRecord& record = sound.record;
    if (!sound.started) {
        sound.started = true;
        record.firstFrame = at;
        record.firstTakenNs = now;
        FHistory.Begin(record);
    }
    record.framesTaken += frames;
    if (frames > 0) {
        // 512 frames from 1000 end at 1511; with zero frames this would fall before at.
        record.lastFrame = at + frames - 1;
    }
    record.frameCount =
        sound.stream ? sound.appended.load(std::memory_order_acquire) : sound.frames;
    record.finished = sound.finished;
    FHistory.Update(record);
    if (sound.finished) {
        sound.released = true;
        // Raised before FFinished, so whoever acquires the finished mark also sees the release.
        RaiseTo(FReleased, record.serial);
        RaiseTo(FFinished, record.serial);
        Wake();
    }
}

void PlayLedger::Released(Sound& sound) {
    sound.released = true;
    RaiseTo(FReleased, sound.record.serial);
    Wake();
}

void PlayLedger::EndOfBuffer(std::size_t frames, std::int64_t now) {
    FFrames.store(FFrames.load(std::memory_order_relaxed) + frames, std::memory_order_release);
    FCallbacks.fetch_add(1, std::memory_order_relaxed);
    FLastCallbackNs.store(now, std::memory_order_release);
}

PlaybackClock PlayLedger::Clock() const {
    PlaybackClock clock;
    clock.framesTaken = FFrames.load(std::memory_order_acquire);
    clock.callbacks = FCallbacks.load(std::memory_order_relaxed);
    clock.lastCallbackNs = FLastCallbackNs.load(std::memory_order_acquire);
    return clock;
}

void PlayLedger::Wake() {
    // Counted before waking, so a waiter about to sleep on the old value notices the change.
    FWakeups.fetch_add(1, std::memory_order_release);
    WakeAll(FWakeups);
}

// FReleased and FFinished keep their values, so earlier serials still count as done.
void PlayLedger::Reset() {
    FFrames.store(0, std::memory_order_relaxed);
    FCallbacks.store(0, std::memory_order_relaxed);
    FLastCallbackNs.store(0, std::memory_order_relaxed);
    FHistory.Clear();
}

} // namespace platform
