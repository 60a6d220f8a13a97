// What the output does without a usable device, and at process exit.
#include "SoundOutputTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace soundtest;
using Clock = std::chrono::steady_clock;

class FallbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    }
    void TearDown() override { platform::CloseSoundOutput(); }
};

std::size_t CountLines(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// No device: SDL's dummy driver stands in, says so once however often the output reopens, and a
// synchronous play still takes the sound's time.
TEST_F(FallbackTest, FallsBackToTheSilentDummyDriverAndSaysSoOnce) {
    testing::internal::CaptureStderr();
    const platform::OutputInfo info = platform::OpenSoundOutput();
    platform::CloseSoundOutput();
    platform::OpenSoundOutput();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(info.Open);
    EXPECT_TRUE(info.Fallback);
    EXPECT_EQ(info.Driver, "dummy");
    EXPECT_EQ(CountLines(said, "no audio device"), 1u) << said;
    EXPECT_EQ(CountLines(said, "\n"), 1u) << said;

    const std::vector<std::uint8_t> image = Tone(100);
    const auto start = Clock::now();
    ASSERT_TRUE(platform::PlaySound(image.data(), image.size(), platform::SND_MEMORY));
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 100 - 2 * 10) << "returns once the rest fits in the next 10 ms buffer";
    EXPECT_LE(elapsed, 1000);
    ASSERT_TRUE(LastFinishedRecord().has_value());
    EXPECT_TRUE(LastFinishedRecord()->Finished);
}

// The dummy driver chosen on purpose is not a fallback and says nothing.
TEST_F(FallbackTest, ChosenDummyDriverIsNoFallback) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    const platform::OutputInfo info = platform::OpenSoundOutput();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(info.Open);
    EXPECT_FALSE(info.Fallback);
    EXPECT_EQ(info.Driver, "dummy");
    EXPECT_EQ(said, "");
}

// A process that exits while a looped sound plays, or while another thread waits in a
// synchronous play, closes the output cleanly (and, under the sanitizers, without leaks).
TEST(SoundOutputExit, ExitDuringPlaybackIsClean) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto exitWhilePlaying = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::vector<std::uint8_t> loop = Tone(50, 1);
        platform::PlaySound(loop.data(), loop.size(), platform::SND_MEMORY | platform::SND_LOOP);
        static const std::vector<std::uint8_t> longSound = Tone(10000, 2);
        std::thread([] {
            platform::PlaySound(longSound.data(), longSound.size(), platform::SND_MEMORY);
        }).detach();
        WaitFor([] { return platform::LastPlaySerial() == 2; }, std::chrono::seconds(10));
        std::exit(0);
    };
    EXPECT_EXIT(exitWhilePlaying(), testing::ExitedWithCode(0), "");
}

} // namespace
