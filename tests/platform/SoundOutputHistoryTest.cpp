// The record of recent plays that the callback keeps for tests and benchmarks.
#include "PlayHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using platform::PlayHistory;
using platform::PlayHistorySize;
using platform::PlayRecord;

// Every field carries the same number, so that a torn read shows as a mismatch.
PlayRecord Uniform(std::uint64_t n) {
    PlayRecord r;
    r.Serial = r.FrameCount = r.FirstFrame = r.LastFrame = r.FramesTaken = n;
    r.SubmittedNs = r.FirstTakenNs = static_cast<std::int64_t>(n);
    r.Looped = r.Finished = (n % 2) != 0;
    return r;
}

bool IsUniform(const PlayRecord& r) {
    const std::uint64_t n = r.Serial;
    return r.FrameCount == n && r.FirstFrame == n && r.LastFrame == n && r.FramesTaken == n &&
           r.SubmittedNs == static_cast<std::int64_t>(n) &&
           r.FirstTakenNs == static_cast<std::int64_t>(n) && r.Looped == ((n % 2) != 0) &&
           r.Finished == r.Looped;
}

TEST(PlayHistory, KeepsTheLatestRecordsOldestFirst) {
    static PlayHistory history; // large: not on the stack
    history.Clear();
    EXPECT_TRUE(history.Recent().empty());
    history.Update(Uniform(99)); // no record begun yet: nothing to update
    EXPECT_TRUE(history.Recent().empty());

    const std::uint64_t total = PlayHistorySize + 44;
    for (std::uint64_t n = 1; n <= total; ++n) {
        history.Begin(Uniform(n));
    }
    std::vector<PlayRecord> recent = history.Recent();
    ASSERT_EQ(recent.size(), PlayHistorySize);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        EXPECT_EQ(recent[i].Serial, total - PlayHistorySize + 1 + i);
        EXPECT_TRUE(IsUniform(recent[i]));
    }
    EXPECT_FALSE(history.Find(44).has_value()) << "pushed out";
    ASSERT_TRUE(history.Find(45).has_value());

    PlayRecord changed = Uniform(total);
    changed.FramesTaken = 12345;
    history.Update(changed);
    EXPECT_EQ(history.Find(total)->FramesTaken, 12345u);
    EXPECT_EQ(history.Find(total - 1)->FramesTaken, total - 1) << "only the newest changes";

    history.Clear();
    EXPECT_TRUE(history.Recent().empty());
    history.Begin(Uniform(7));
    ASSERT_EQ(history.Recent().size(), 1u);
    EXPECT_EQ(history.Recent()[0].Serial, 7u);
}

// One writer as busy as it can be, readers that must never see half of one write and half of
// another.
TEST(PlayHistory, ReadersNeverSeeATornRecord) {
    static PlayHistory history;
    history.Clear();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::uint64_t n = 1;
        history.Begin(Uniform(n));
        while (!stop.load()) {
            ++n;
            if (n % 16 == 0) {
                history.Begin(Uniform(n));
            } else {
                history.Update(Uniform(n));
            }
        }
    });
    std::size_t reads = 0;
    bool torn = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end && !torn) {
        for (const PlayRecord& r : history.Recent()) {
            torn = torn || !IsUniform(r);
            ++reads;
        }
    }
    stop.store(true);
    writer.join();
    EXPECT_FALSE(torn);
    EXPECT_GT(reads, 0u);
}

} // namespace
