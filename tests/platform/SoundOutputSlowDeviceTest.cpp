// A device that takes sound slower than it plays (the disk driver waiting ten buffers' time for
// each buffer, as a server that lags behind does): synchronous plays still return after about
// their length, and every sound they hand over is played whole, in order, joined to the one
// before, whether a stop comes between them (as the tone generator plays) or not.
#include "SoundOutputTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace soundtest;
using platform::PlaySound;
using platform::SND_ASYNC;
using platform::SND_MEMORY;
using Clock = std::chrono::steady_clock;

class SlowDeviceTest : public DiskOutputTest {
  protected:
    void SetUp() override {
        DiskOutputTest::SetUp();
        setenv("SDL_DISKAUDIODELAY", "100", 1); // a 10 ms buffer every 100 ms
    }
    void TearDown() override {
        DiskOutputTest::TearDown();
        unsetenv("SDL_DISKAUDIODELAY");
    }
};

struct FollowCase {
    const char* Name;
    bool StopBetween; // a stop before each play, as the tone generator does
    bool LastIsAsync; // the last sound is played asynchronously
};

TEST_F(SlowDeviceTest, SynchronousPlaysReturnInTimeAndEverySoundIsPlayedWholeInOrder) {
    const FollowCase cases[] = {
        {"plays straight after one another", false, false},
        {"a stop before each play", true, false},
        {"a stop before each play, the last one asynchronous", true, true},
    };
    const int lengths[] = {30, 45, 30, 17, 60, 30};
    for (const FollowCase& c : cases) {
        platform::CloseSoundOutput();
        platform::OpenSoundOutput();
        std::vector<std::vector<std::int16_t>> samples;
        std::vector<std::uint64_t> serials;
        std::int64_t longest = 0;
        for (std::size_t i = 0; i < std::size(lengths); ++i) {
            samples.push_back(Pattern16(96 * static_cast<std::size_t>(lengths[i]),
                                        static_cast<std::uint32_t>(100 + i)));
            std::replace(samples.back().begin(), samples.back().end(), std::int16_t{0},
                         std::int16_t{1});
            const std::vector<std::uint8_t> image = MakeWave({}, Bytes16(samples.back()));
            const bool async = c.LastIsAsync && i + 1 == std::size(lengths);
            if (c.StopBetween) {
                ASSERT_TRUE(PlaySound(nullptr, 0, 0));
            }
            const auto start = Clock::now();
            ASSERT_TRUE(
                PlaySound(image.data(), image.size(), SND_MEMORY | (async ? SND_ASYNC : 0)));
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (!async) {
                longest = std::max<std::int64_t>(longest, waited - lengths[i]);
            }
            serials.push_back(platform::LastPlaySerial());
        }
        EXPECT_LE(longest, 250) << c.Name << ": the longest wait past a sound's length, ms";
        std::vector<platform::PlayRecord> records;
        for (std::uint64_t serial : serials) {
            const auto record = FinishedRecord(serial);
            ASSERT_TRUE(record && record->Finished) << c.Name << ": play " << serial;
            records.push_back(*record);
        }
        for (std::size_t i = 1; i < records.size(); ++i) {
            EXPECT_EQ(records[i].FirstFrame, records[i - 1].LastFrame + 1)
                << c.Name << ": sound " << i << " does not follow the one before";
        }
        EXPECT_EQ(platform::GetSoundAvailability(), platform::SoundAvailability::Real) << c.Name;
        const std::vector<std::int16_t> played = Played();
        std::size_t at = 2 * (CallbackStart(played, records[0]) + records[0].FirstFrame);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Mono sounds: each sample lands on both channels of its frame.
            ASSERT_GE(played.size(), at + 2 * samples[i].size()) << c.Name;
            std::size_t differing = 0;
            for (std::size_t k = 0; k < samples[i].size(); ++k, at += 2) {
                differing += played[at] != samples[i][k] || played[at + 1] != samples[i][k];
            }
            EXPECT_EQ(differing, 0u) << c.Name << ": frames of sound " << i << " not played";
        }
    }
}

// More let go than the device can take before the close's deadline: the drain gives up in time
// for the device to be closed within that deadline, so that the output opens again at once.
TEST_F(SlowDeviceTest, ACloseWithMoreQueuedThanItCanDrainStillClosesTheDevice) {
    platform::OpenSoundOutput();
    // 1.8 s of sound, which this device takes in eighteen.
    for (std::uint32_t i = 0; i < 6; ++i) {
        std::vector<std::int16_t> samples = Pattern16(96 * 300, 200 + i);
        const std::vector<std::uint8_t> image = MakeWave({}, Bytes16(samples));
        ASSERT_TRUE(PlaySound(image.data(), image.size(), SND_MEMORY));
    }
    platform::CloseSoundOutput();
    const platform::OutputInfo info = platform::OpenSoundOutput();
    EXPECT_TRUE(info.Open && !info.Fallback) << "the device is still being closed";
    EXPECT_EQ(platform::GetSoundAvailability(), platform::SoundAvailability::Real);
}

} // namespace
