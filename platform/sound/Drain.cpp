#include "Drain.h"

#include <thread>

namespace platform {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A device that takes no buffer for this long takes nothing more.
constexpr auto kDrainPatience = 2500ms;

} // namespace

void DrainFeed(const SoundFeed& feed, const PlayLedger& ledger, Clock::time_point deadline) {
    std::uint64_t seen = ledger.Clock().callbacks;
    Clock::time_point progress = Clock::now();
    const auto drained = [&](bool done) {
        const std::uint64_t callbacks = ledger.Clock().callbacks;
        if (callbacks != seen) {
            seen = callbacks;
            progress = Clock::now();
        }
        return done || Clock::now() - progress > kDrainPatience || Clock::now() > deadline;
    };
    while (!drained(!feed.Busy())) {
        std::this_thread::sleep_for(2ms);
    }
    const std::uint64_t after = ledger.Clock().callbacks + 2;
    while (!drained(ledger.Clock().callbacks >= after)) {
        std::this_thread::sleep_for(2ms);
    }
}

} // namespace platform
