// The notice of a missing or returning sound output: shown once at each change, never while
// sound works or before the first play, and "Sound is back" goes by itself.
#include "SoundNotice.h"
#include "SoundOutputProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using platform::SoundAvailability;

struct Step {
    SoundAvailability Output;
    bool Visible;
    const char* Text; // what it says when visible
};

// Each case feeds the notice a sequence of what the output reports, one look each.
TEST(SoundNoticeTest, ShowsEachChangeOnce) {
    const struct {
        const char* Name;
        std::vector<Step> Steps;
    } cases[] = {
        {"sound from the start",
         {{SoundAvailability::Untried, false, ""}, {SoundAvailability::Real, false, ""}}},
        {"no sound, then sound again",
         {{SoundAvailability::Untried, false, ""},
          {SoundAvailability::Silent, true, "No sound output"},
          {SoundAvailability::Silent, true, "No sound output"},
          {SoundAvailability::Real, true, "Sound is back"},
          {SoundAvailability::Real, true, "Sound is back"}}},
        {"sound lost after working",
         {{SoundAvailability::Real, false, ""},
          {SoundAvailability::Silent, true, "No sound output"},
          {SoundAvailability::Real, true, "Sound is back"},
          {SoundAvailability::Silent, true, "No sound output"}}},
    };
    for (const auto& c : cases) {
        SoundAvailability output = SoundAvailability::Untried;
        SoundNotice notice([&output] { return output; }, nullptr);
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            output = c.Steps[i].Output;
            notice.Check();
            EXPECT_EQ(notice.isVisibleTo(nullptr), c.Steps[i].Visible) << c.Name << ", step " << i;
            if (c.Steps[i].Visible) {
                EXPECT_EQ(notice.text().toStdString(), c.Steps[i].Text) << c.Name << ", step " << i;
            }
        }
    }
}

TEST(SoundNoticeTest, SoundIsBackGoesAfterAFewSecondsAndTheTimerLooks) {
    SoundAvailability output = SoundAvailability::Silent;
    SoundNotice notice([&output] { return output; }, nullptr);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isVisibleTo(nullptr); }, 5000))
        << "the timer never looked";
    output = SoundAvailability::Real;
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.text() == "Sound is back"; }, 5000));
    clock.restart();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isVisibleTo(nullptr); }, 15000));
    EXPECT_GE(clock.elapsed(), SoundNotice::BackShownMs - SoundNotice::CheckIntervalMs);
}

// With the real output and no device at all, the first play makes it say so.
TEST(SoundNoticeTest, TellsOfTheRealOutputsFallback) {
    platform::CloseSoundOutput();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SoundNotice notice(nullptr);
    notice.Check();
    EXPECT_FALSE(notice.isVisibleTo(nullptr)) << "nothing before the first play";
    platform::OpenSoundOutput();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isVisibleTo(nullptr); }, 5000));
    EXPECT_EQ(notice.text().toStdString(), "No sound output");
    platform::CloseSoundOutput();
}

} // namespace
