/*
 * Measures how long frames have waited since the device last took a buffer, and allows longer
 * waits to a device that has already shown long gaps; Begin starts the measurement afresh.
 */
#include "StallClock.h"

#include <algorithm>

namespace platform {

namespace {

using namespace std::chrono_literals;

constexpr auto StallFloor = 5s;
constexpr auto StallCeiling = 8s;
constexpr int StallWaits = 3;

} // namespace

void StallClock::Begin(Clock::time_point now, std::uint64_t callbacks) {
    FCallbacksSeen = callbacks;
    FProgressAt = now;
    FLongestWait = Clock::duration::zero();
}

bool StallClock::Stalled(Clock::time_point now, std::uint64_t callbacks, bool waiting) {
    if (callbacks != FCallbacksSeen || !waiting) {
        if (callbacks != FCallbacksSeen) {
            FLongestWait = std::max(FLongestWait, now - FProgressAt);
        }
        FCallbacksSeen = callbacks;
        FProgressAt = now;
    }
    return waiting && now - FProgressAt > Deadline();
}

StallClock::Clock::duration StallClock::Deadline() const {
    // Three times the longest wait, held between 5 s and 8 s: 1 s gives 5 s, 2 s gives 6 s, 4 s
    // gives 8 s.
    return std::clamp<Clock::duration>(StallWaits * FLongestWait, StallFloor, StallCeiling);
}

} // namespace platform
