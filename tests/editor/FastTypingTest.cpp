// Notes typed faster than they sound: the window takes every key at once, every note is entered
// and heard in order (SDL's disk driver), and the recovery copy is never more than a second
// behind.
#include "EditingTestSupport.h"

#include "HeardNotes.h"
#include "RawSamples.h"
#include "RecoveryCopy.h"
#include "SongRecovery.h"
#include "SoundOutputProbe.h"
#include "TrackerKeys.h"

#include <algorithm>

class FastTypingTest : public EditingTest {
  protected:
    void SetUp() override {
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", FFolder.filePath("played.raw").toLocal8Bit().constData(), 1);
        EditingTest::SetUp();
        FForm->StringGrid1->setFocus();
    }
    void TearDown() override {
        EditingTest::TearDown();
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::vector<std::int16_t> Played() {
        platform::CloseSoundOutput();
        return testfiles::ReadRawSamples(FFolder.filePath("played.raw").toStdString());
    }
};

TEST_F(FastTypingTest, TwelveNotesASecondAreAllEnteredAndHeardAndTheWindowNeverWaits) {
    // The white keys of both rows, round and round: no two neighbours alike.
    const QList<Qt::Key> keys = {Qt::Key_Z, Qt::Key_X, Qt::Key_C, Qt::Key_V, Qt::Key_B,
                                 Qt::Key_N, Qt::Key_M, Qt::Key_Q, Qt::Key_W, Qt::Key_E,
                                 Qt::Key_R, Qt::Key_T, Qt::Key_Y, Qt::Key_U};
    constexpr int notes = 30;
    constexpr int apartMs = 1000 / 12;
    std::vector<int> expected;
    std::vector<qint64> typedAt;
    std::vector<double> handlingMs;
    int copyChecks = 0;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < notes; ++k) {
        const Qt::Key key = keys[k % keys.size()];
        expected.push_back(TTrackerKeys::KeyNote(key, 0));
        const qint64 at = clock.elapsed();
        TypeKeys(QKeySequence(key));
        handlingMs.push_back(static_cast<double>(clock.elapsed() - at));
        typedAt.push_back(at);
        // Whatever was typed a second ago and before is in the copy on disk: a kill now loses
        // less than a second.
        const std::string path = FForm->Recovery->CopyPath();
        if (!path.empty()) {
            const TRecoveredSong copy = ReadRecoveryCopy(path);
            for (int j = 0; j < k && typedAt[static_cast<std::size_t>(j)] < at - 1000; ++j) {
                EXPECT_EQ(copy.Value.Tracks[0][static_cast<std::size_t>(j)],
                          expected[static_cast<std::size_t>(j)])
                    << "note " << j << " in the copy at note " << k;
                ++copyChecks;
            }
        }
        const qint64 next = (k + 1) * apartMs;
        if (clock.elapsed() < next) {
            QTest::qWait(static_cast<int>(next - clock.elapsed()));
        }
    }
    EXPECT_GT(copyChecks, 0) << "the copy was there to check";
    for (int k = 0; k < notes; ++k) {
        EXPECT_EQ(SongPatterns[0][static_cast<std::size_t>(k)],
                  expected[static_cast<std::size_t>(k)])
            << k;
    }
    EXPECT_EQ(EditPoint, notes);

    std::vector<double> sorted = handlingMs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LT(sorted[sorted.size() / 2], 50.0) << "median time a key holds the window";
    // A note lasts 100 ms: a key that waited for its sound would hold the window that long. (One
    // key in ten may meet a busy machine.)
    EXPECT_LT(sorted[sorted.size() * 9 / 10], 90.0) << "nine keys in ten";

    QTest::qWait(300);
    EXPECT_EQ(HeardNotes(Played()), expected);
}

// A click keeps its synchronous play: the window waits for the note.
TEST_F(FastTypingTest, AClickOnAKeyStillWaitsForItsNote) {
    QElapsedTimer clock;
    clock.start();
    ClickKey(FForm->Panel8);
    EXPECT_GE(clock.elapsed(), 70) << "a 100 ms note";
    EXPECT_EQ(SongPatterns[0][0], 10);
}
