#pragma once
// Lets what has been played be heard out before a device closes, while the device goes on
// taking it: the feed's last sound is taken, then two more buffers go, so that the one carrying
// its tail has been handed on. Gives up once no buffer has been taken for a few seconds, or at
// deadline. Called with the output's lock released, while the callback still runs.

#include "PlayLedger.h"
#include "SoundFeed.h"

#include <chrono>

namespace platform {

void DrainFeed(const SoundFeed& feed, const PlayLedger& ledger,
               std::chrono::steady_clock::time_point deadline);

} // namespace platform
