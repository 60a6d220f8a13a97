#pragma once
// The bookkeeping beside the audio callback: its clock, the records of the plays, and the
// numbers of the latest sound released and finished, with the word a waiting play sleeps on.
// The callback calls the recording side; every thread may read. Nothing here locks or
// allocates.

#include "PlayHistory.h"
#include "PlayRecord.h"
#include "Sound.h"

#include <atomic>
#include <cstdint>

namespace platform {

class PlayLedger {
  public:
    // Callback side. Taken counts frames of sound just copied to device frame at; Released
    // marks a sound whose play may return; EndOfBuffer closes a buffer of frames.
    void Taken(Sound& sound, std::uint64_t at, std::size_t frames, std::int64_t now);
    void Released(Sound& sound);
    void EndOfBuffer(std::size_t frames, std::int64_t now);

    std::uint64_t DeviceFrames() const { return FFrames.load(std::memory_order_acquire); }
    PlaybackClock Clock() const;
    std::uint64_t ReleasedSerial() const { return FReleased.load(std::memory_order_acquire); }
    std::uint64_t FinishedSerial() const { return FFinished.load(std::memory_order_acquire); }
    const PlayHistory& History() const { return FHistory; }

    // Bumped and woken whenever a sound is released or finished, and by Wake.
    std::atomic<std::uint32_t>& Wakeups() { return FWakeups; }
    void Wake();

    // Starts the clock and the history again; only while no callback runs.
    void Reset();

  private:
    std::atomic<std::uint64_t> FFrames{0};
    std::atomic<std::uint64_t> FCallbacks{0};
    std::atomic<std::int64_t> FLastCallbackNs{0};
    std::atomic<std::uint64_t> FReleased{0};
    std::atomic<std::uint64_t> FFinished{0};
    std::atomic<std::uint32_t> FWakeups{0};
    PlayHistory FHistory;
};

} // namespace platform
