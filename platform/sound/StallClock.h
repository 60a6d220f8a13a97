#pragma once
// Tells a device that has stopped taking sound: frames wait to be taken and no buffer has gone
// for longer than the deadline. Only time in which frames wait counts. A device that takes sound
// in bursts (a long latency: a recorder at its default, a wireless headset, a sink saving power)
// gets several of its longest waits seen, up to a ceiling, so that a stall is told within seconds
// however slow the bursts were. Used by the device thread alone.

#include <chrono>
#include <cstdint>

namespace platform {

class StallClock {
  public:
    using Clock = std::chrono::steady_clock;

    // A fresh device: callbacks is the number of buffers taken so far.
    void Begin(Clock::time_point now, std::uint64_t callbacks);
    // Looks at the device now; waiting says whether frames wait to be taken. True once stalled.
    bool Stalled(Clock::time_point now, std::uint64_t callbacks, bool waiting);
    Clock::duration Deadline() const;

  private:
    std::uint64_t FCallbacksSeen = 0; // at the last progress
    Clock::time_point FProgressAt;    // of the last progress, or when frames last began to wait
    Clock::duration FLongestWait{};   // the longest that frames have waited on this device
};

} // namespace platform
