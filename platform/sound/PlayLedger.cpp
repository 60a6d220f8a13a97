/*
 * Turns what the callback copies into play records and into rising serials that other threads poll
 * or sleep on. Taken and Released store a sound's serial before Wake bumps the wake word, so a
 * thread woken by it finds the new number. EndOfBuffer moves the device clock on separately.
 */
#include "PlayLedger.h"

#include "Futex.h"

namespace platform {

namespace {

// A plain load and store are enough with the callback as the one writer. Serial 7 arriving after 9
// leaves 9.
void RaiseTo(std::atomic<std::uint64_t>& value, std::uint64_t to) {
    if (value.load(std::memory_order_relaxed) < to) {
        value.store(to, std::memory_order_release);
    }
}

} // namespace

void PlayLedger::Taken(Sound& sound, std::uint64_t at, std::size_t frames, std::int64_t now) {
    // A finished sound passes even with no frames, so that its end is recorded and its waiter
    // woken.
    if (frames == 0 && !sound.Finished) {
        return;
    }
    PlayRecord& record = sound.Record;
    if (!sound.Started) {
        sound.Started = true;
        record.FirstFrame = at;
        record.FirstTakenNs = now;
        FHistory.Begin(record);
    }
    record.FramesTaken += frames;
    if (frames > 0) {
        // Inclusive: 480 frames taken at 960 end at 1439.
        record.LastFrame = at + frames - 1;
    }
    // A stream's length grows while it is fed, so it is read afresh.
    record.FrameCount =
        sound.Stream ? sound.Appended.load(std::memory_order_acquire) : sound.Frames;
    record.Finished = sound.Finished;
    FHistory.Update(record);
    if (sound.Finished) {
        sound.Released = true;
        RaiseTo(FReleased, record.Serial);
        RaiseTo(FFinished, record.Serial);
        Wake();
    }
}

void PlayLedger::Released(Sound& sound) {
    sound.Released = true;
    RaiseTo(FReleased, sound.Record.Serial);
    Wake();
}

void PlayLedger::EndOfBuffer(std::size_t frames, std::int64_t now) {
    FFrames.store(FFrames.load(std::memory_order_relaxed) + frames, std::memory_order_release);
    FCallbacks.fetch_add(1, std::memory_order_relaxed);
    FLastCallbackNs.store(now, std::memory_order_release);
}

PlaybackClock PlayLedger::Clock() const {
    PlaybackClock clock;
    clock.FramesTaken = FFrames.load(std::memory_order_acquire);
    clock.Callbacks = FCallbacks.load(std::memory_order_relaxed);
    clock.LastCallbackNs = FLastCallbackNs.load(std::memory_order_acquire);
    return clock;
}

void PlayLedger::Wake() {
    FWakeups.fetch_add(1, std::memory_order_release);
    WakeAll(FWakeups);
}

void PlayLedger::Reset() {
    // The released and finished serials stay, as they only ever rise.
    FFrames.store(0, std::memory_order_relaxed);
    FCallbacks.store(0, std::memory_order_relaxed);
    FLastCallbackNs.store(0, std::memory_order_relaxed);
    FHistory.Clear();
}

} // namespace platform
