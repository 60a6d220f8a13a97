/*
 * Two thin wrappers over the futex system call. A waiter passes the value it last read as seen, so
 * a wait begun after the word has changed returns at once instead of sleeping through the wake.
 */
#include "Futex.h"

#include <cerrno>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// std::atomic<std::uint32_t> is a plain 32-bit word on every platform this builds for.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

std::uint32_t* Address(const std::atomic<std::uint32_t>& word) {
    return const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(&word));
}

} // namespace

void WakeAll(std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, Address(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

bool WaitWhileEquals(const std::atomic<std::uint32_t>& word, std::uint32_t seen,
                     std::chrono::steady_clock::time_point deadline) {
    // steady_clock is CLOCK_MONOTONIC, the clock FUTEX_WAIT_BITSET measures an absolute time in.
    const auto since = deadline.time_since_epoch();
    // A deadline 5.25 s after the clock's epoch gives tv_sec 5 and tv_nsec 250000000.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec at{};
    at.tv_sec = static_cast<time_t>(seconds.count());
    at.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    if (word.load(std::memory_order_acquire) != seen) {
        return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
        return false;
    }
    // The kernel compares the word with seen again before sleeping, so a change since the load
    // above fails with EAGAIN; that counts as true, as does EINTR.
    const long result = syscall(SYS_futex, Address(word), FUTEX_WAIT_BITSET_PRIVATE, seen, &at,
                                nullptr, FUTEX_BITSET_MATCH_ANY);
    return !(result != 0 && errno == ETIMEDOUT);
}

} // namespace platform
