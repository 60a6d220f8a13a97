// The feed between the plays and the audio callback, driven buffer by buffer: a sound let go by
// the time the next play is posted plays out whole before it, however late the callback comes to
// take that play (a callback that read its clock just before a play returned, and was held up
// before it looked at the mailbox); a sound that was not yet let go is cut by it.
#include "PlayLedger.h"
#include "Sound.h"
#include "SoundFeed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using platform::Sound;

constexpr std::size_t Buffer = 960;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A sound whose every sample is value, frames long.
std::unique_ptr<Sound> MakeSound(std::size_t frames, std::int16_t value, std::uint64_t serial) {
    auto sound = std::make_unique<Sound>();
    sound->Samples.assign(2 * frames, value);
    sound->Frames = frames;
    sound->Record.Serial = serial;
    sound->Record.FrameCount = frames;
    return sound;
}

// What was played, as runs of equal samples: (value, samples), in turn.
std::vector<std::pair<std::int16_t, std::size_t>> Runs(const std::vector<std::int16_t>& samples) {
    std::vector<std::pair<std::int16_t, std::size_t>> runs;
    for (std::int16_t sample : samples) {
        if (runs.empty() || runs.back().first != sample) {
            runs.emplace_back(sample, 0);
        }
        ++runs.back().second;
    }
    return runs;
}

struct FollowCase {
    const char* Name;
    bool Taken;           // the callback has begun the first sound before the second is posted
    std::int64_t PostAt;  // when the second is posted, from the first's let-go time
    bool FirstPlaysWhole; // else the second starts at the next buffer
};

TEST(SoundFeedTest, ASoundLetGoBeforeTheNextPlayIsPlayedWholeBeforeIt) {
    const FollowCase cases[] = {
        {"begun, posted as it is let go", true, 0, true},
        {"begun, posted after it is let go", true, 1'000'000, true},
        {"begun, posted before it is let go", true, -1, false},
        {"in the mailbox, posted as it is let go", false, 0, true},
        {"in the mailbox, posted before it is let go", false, -1, false},
    };
    const std::size_t firstFrames = 3 * Buffer + Buffer / 2;
    const std::size_t secondFrames = Buffer;
    for (const FollowCase& c : cases) {
        platform::SoundFeed feed;
        platform::PlayLedger ledger;
        // Let go well after the callback's own clock, as when the play returns the moment after
        // the callback read that clock.
        const std::int64_t letGo = NowNs() + 60'000'000'000;
        std::unique_ptr<Sound> first = MakeSound(firstFrames, 1000, 1);
        first->LetGoNs = letGo;
        EXPECT_EQ(feed.Post(std::move(first), NowNs()), nullptr) << c.Name;
        std::vector<std::int16_t> played;
        std::vector<std::int16_t> buffer(2 * Buffer);
        if (c.Taken) {
            feed.Fill(buffer.data(), Buffer, ledger);
            played.insert(played.end(), buffer.begin(), buffer.end());
        }
        std::unique_ptr<Sound> displaced =
            feed.Post(MakeSound(secondFrames, 2000, 2), letGo + c.PostAt);
        EXPECT_EQ(displaced != nullptr, !c.Taken && !c.FirstPlaysWhole) << c.Name;
        for (int i = 0; i < 6; ++i) {
            feed.Fill(buffer.data(), Buffer, ledger);
            played.insert(played.end(), buffer.begin(), buffer.end());
        }
        EXPECT_FALSE(feed.Busy()) << c.Name;

        const std::size_t firstHeard = !c.FirstPlaysWhole ? (c.Taken ? Buffer : 0) : firstFrames;
        std::vector<std::pair<std::int16_t, std::size_t>> expected;
        for (const auto& run :
             {std::pair{std::int16_t{1000}, 2 * firstHeard},
              std::pair{std::int16_t{2000}, 2 * secondFrames},
              std::pair{std::int16_t{0}, played.size() - 2 * (firstHeard + secondFrames)}}) {
            if (run.second > 0) {
                expected.push_back(run);
            }
        }
        const std::vector<std::pair<std::int16_t, std::size_t>> heard = Runs(played);
        EXPECT_EQ(heard, expected) << c.Name;
        EXPECT_EQ(feed.TakeRetired().size() + (displaced ? 1 : 0), 2u) << c.Name;
        EXPECT_TRUE(feed.Empty().empty()) << c.Name;
    }
}

} // namespace
