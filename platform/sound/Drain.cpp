/*
 * Polls the ledger's callback count every 2 ms in two waits that share one progress time and one
 * deadline.
 */
#include "Drain.h"

#include <thread>

namespace platform {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A device that takes no buffer for this long takes nothing more.
constexpr auto DrainPatience = 2500ms;

} // namespace

void DrainFeed(const SoundFeed& feed, const PlayLedger& ledger, Clock::time_point deadline) {
    std::uint64_t seen = ledger.Clock().Callbacks;
    Clock::time_point progress = Clock::now();
    // Also true on giving up: progress stays old then, so the second wait ends at once too, unless
    // a callback has come meanwhile.
    const auto drained = [&](bool done) {
        const std::uint64_t callbacks = ledger.Clock().Callbacks;
        if (callbacks != seen) {
            seen = callbacks;
            progress = Clock::now();
        }
        return done || Clock::now() - progress > DrainPatience || Clock::now() > deadline;
    };
    while (!drained(!feed.Busy())) {
        std::this_thread::sleep_for(2ms);
    }
    // Counted from here, not from the start: at 40 callbacks it waits for 42.
    const std::uint64_t after = ledger.Clock().Callbacks + 2;
    while (!drained(ledger.Clock().Callbacks >= after)) {
        std::this_thread::sleep_for(2ms);
    }
}

} // namespace platform
