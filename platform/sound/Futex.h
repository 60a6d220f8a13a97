#pragma once
// Waiting on a 32-bit word with a deadline, and waking its waiters. Both sides go straight to the
// kernel's futex with no lock, so the audio callback may wake a waiting play.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform {

// Wakes every thread waiting on word. Bump the word before waking, so that no waiter misses it.
void WakeAll(std::atomic<std::uint32_t>& word);

// Waits while word holds seen, until deadline at most (a wake may also end the wait early, so
// callers check their own condition again). Returns false once the deadline has passed.
bool WaitWhileEquals(const std::atomic<std::uint32_t>& word, std::uint32_t seen,
                     std::chrono::steady_clock::time_point deadline);

} // namespace platform
