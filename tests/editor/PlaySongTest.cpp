// Play Song through the real sound output: SDL's disk driver writes what the device was given,
// which is compared with the song's stereo render frame for frame.

#include "EditorTestSupport.h"

#include "GeneratorNote.h"
#include "NoteTable.h"
#include "SongHistory.h"
#include "SongSound.h"
#include "SoundOutput.h"
#include "SoundOutputProbe.h"
#include "TempFolder.h"

#include <QMenuBar>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Overwrites the whole track, so nothing of an earlier pattern remains: 255 marks the steps past
// the track's end, and an empty list leaves a track of no steps. The copy checks no bounds, so
// steps must fit in the pattern.
void SetTrack(int t, const std::vector<std::uint8_t>& steps) {
    std::fill(SongPatterns[t].begin(), SongPatterns[t].end(), 255);
    std::copy(steps.begin(), steps.end(), SongPatterns[t].begin());
}

std::vector<std::uint8_t> Repeat(std::uint8_t value, int count) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count), value);
}

// Returns an index in samples, not frames, with left and right interleaved. For a buffer of
// nothing but silence it returns the size, which callers must rule out before they align on the
// result.
std::size_t FirstSound(const std::vector<std::int16_t>& samples) {
    return static_cast<std::size_t>(
        std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; }) -
        samples.begin());
}

// The stereo samples of steps first to last of a whole song's render; past the song's end, the
// steps of its shorter tracks are silence.
std::vector<std::int16_t> Steps(const std::vector<std::int16_t>& render, int first, int last) {
    // A step is 9600 frames of two samples, so a render of 153600 samples has 8 steps.
    const int end = static_cast<int>(render.size() / (9600 * 2));
    // Clamping to the end keeps the iterators inside the render. For an 8-step song and steps 4 to
    // 10, at(4) is sample 76800 and at(11) falls back to at(8), sample 153600.
    const auto at = [&](int step) { return render.begin() + std::min(step, end) * 9600 * 2; };
    std::vector<std::int16_t> steps(at(first), at(last + 1));
    // Pads to the length asked for. In the example of steps 4 to 10, four steps were copied and
    // the result grows to seven, 134400 samples, the last three of them zero.
    steps.resize(static_cast<std::size_t>(last - first + 1) * 9600 * 2, 0);
    return steps;
}

// The first argument is taken by value, so Joined(pass, pass) appends to a copy and never inserts
// a vector into itself.
std::vector<std::int16_t> Joined(std::vector<std::int16_t> a, const std::vector<std::int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const QKeySequence SongFromHere(Qt::SHIFT | Qt::Key_F5);
const QKeySequence Space(Qt::Key_Space);

} // namespace

// Records what the sound device receives in a file and compares it with a render. A test fills
// SongPatterns, starts a play through the window's keys, waits in the event loop until it ends,
// then reads the recording with Played, which closes the output. Because of that closing, a test
// that plays several times gets a separate recording for each check.
class PlaySongTest : public EditorTest {
  protected:
    // The order matters: the output is closed first, as SDL reads these variables when its audio
    // starts and an output left open would keep the driver it had. The variables are in place
    // before the base class sets up the window.
    void SetUp() override {
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (FFolder.Path() + "/played.raw").c_str(), 1);
        EditorTest::SetUp();
        // Done after the base class has set up, so each test begins with four empty tracks
        // whatever that setup put in the song.
        for (int t = 0; t < 4; ++t) {
            SetTrack(t, {});
        }
    }
    // The output is closed before the driver is switched to the dummy one, so later tests in the
    // same process open a device that writes no file. FFolder is a member and still exists at this
    // point, so the recording is closed before its folder object is destroyed.
    void TearDown() override {
        EditorTest::TearDown();
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Every sample the device was given since it opened (closing it flushes the file).
    std::vector<std::int16_t> Played() {
        platform::CloseSoundOutput();
        std::ifstream in(FFolder.Path() + "/played.raw", std::ios::binary);
        // The extra parentheses round the first iterator are needed: without them this line would
        // declare a function named raw instead of reading the file.
        const std::string raw((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        // Two bytes make one sample, in the machine's own byte order. An odd last byte is dropped
        // by the division, and a file that could not be opened gives an empty vector.
        std::vector<std::int16_t> samples(raw.size() / 2);
        std::memcpy(samples.data(), raw.data(), samples.size() * 2);
        return samples;
    }

    // Starts the song with F5 and returns its stream's number.
    std::uint64_t PressPlaySong() {
        TypeKeys(QKeySequence(Qt::Key_F5));
        // The tests take 0 to mean that no song was started; any other number is the key for
        // platform::FindPlay.
        return FForm->SongPlayer1->StreamSerial();
    }

    // Runs the event loop while it waits, so timers and window updates go on during the song.
    // Returns false if the song is still playing when the time is up, which is why callers assert
    // on the result.
    bool WaitUntilEnded(int seconds) {
        return QTest::qWaitFor([this] { return !FForm->SongPlayer1->IsPlaying(); }, seconds * 1000);
    }

    // Types keys with the focus on focus, as the user puts it there, and returns the stream of
    // the song they started.
    std::uint64_t TypeWithFocus(QWidget* focus, const QKeySequence& keys) {
        TypeKeys(QKeySequence()); // makes the window active, typing nothing
        focus->setFocus(Qt::OtherFocusReason);
        // If the widget refused the focus, the keys would go elsewhere and the case would test
        // something other than it says.
        EXPECT_EQ(QApplication::focusWidget(), focus);
        TypeKeys(keys);
        return FForm->SongPlayer1->StreamSerial();
    }

    QAction* Loop() const { return FWindow->PlayActions().Loop; }

    // Checks that the device was given expected from its first sound on, and silence after it.
    void ExpectPlayed(const std::vector<std::int16_t>& expected, const std::string& name) {
        // The device may get silence before the song, and the song may itself open with rests, so
        // the two are lined up on their first sounds. If expected starts with 19200 zero samples
        // and the recording first sounds at sample 20200, the song starts at sample 1000. The
        // assertions here end only this helper, not the test that calls it.
        const std::vector<std::int16_t> played = Played();
        // An expected render of pure silence has no first sound to line up on, so a test that
        // expects silence has to count samples instead.
        ASSERT_LT(FirstSound(expected), expected.size()) << name << ": a song that sounds";
        // The subtraction below is unsigned and would wrap round to a huge offset if the recording
        // sounded earlier than the render does.
        ASSERT_GE(FirstSound(played), FirstSound(expected)) << name;
        const std::size_t start = FirstSound(played) - FirstSound(expected);
        // std::mismatch is given no end for the recording, so the recording must be known to reach
        // as far as expected does.
        ASSERT_GE(played.size(), start + expected.size()) << name;
        const auto mismatch =
            std::mismatch(expected.begin(), expected.end(), played.begin() + start).first;
        EXPECT_EQ(mismatch, expected.end())
            << name << ": frame " << (mismatch - expected.begin()) / 2 << " differs";
        // Everything after the song must be zero: the count of zero samples has to equal the
        // number of samples left.
        const auto after = played.begin() + static_cast<std::ptrdiff_t>(start + expected.size());
        EXPECT_EQ(std::count(after, played.end(), 0), played.end() - after)
            << name << ": silence after the song";
    }

    // Checks that the stream serial carried frames frames, the device taking them one after the
    // other without waiting.
    void ExpectWholeStream(std::uint64_t serial, std::uint64_t frames, const std::string& name) {
        // FirstFrame and LastFrame are both inclusive, so the span equals the frames taken only if
        // the device had no gap. Three steps are 28800 frames: starting at frame 1000 they must
        // end at 29799, and a gap of 512 frames would stretch the span to 29312.
        const std::optional<platform::PlayRecord> record = platform::FindPlay(serial);
        ASSERT_TRUE(record) << name;
        EXPECT_TRUE(record->Finished) << name;
        EXPECT_EQ(record->FramesTaken, frames) << name;
        EXPECT_EQ(record->LastFrame - record->FirstFrame + 1, record->FramesTaken)
            << name << ": the device never waited for a step";
    }

    // The fixture is built anew for each test, so each test has its own folder for played.raw.
    TempFolder FFolder;
};

// Compares one play from three sides: the frames the device took, what the grid and the step label
// showed meanwhile, and the recorded samples. The tracks have 6, 2, 8 and 3 steps, and the song
// lasts as long as the longest of them.
TEST_F(PlaySongTest, TheDeviceGetsTheStereoRenderWithNoGapAndTheGridFollows) {
    SetTrack(0, {10, 13, 0, 17, 22, 10});
    SetTrack(1, {1, 1});
    SetTrack(2, {25, 0, 30, 30, 30, 30, 30, 41});
    SetTrack(3, {6, 200, 6});
    const std::vector<std::int16_t> expected = RenderSong(SongPatterns, SongChannels::Stereo);
    ASSERT_EQ(expected.size(), 8u * 9600 * 2);

    // What the window shows on each tick while the song plays.
    std::vector<std::pair<int, QString>> shown;
    std::set<int> rows;
    QTimer watcher;
    // Fires from the event loop that WaitUntilEnded runs, so it samples the window during the song
    // without holding it up.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        shown.emplace_back(FForm->StringGrid1->PlayColumn(), FForm->Label29->text());
        rows.insert(FForm->StringGrid1->PlayRow());
    });
    watcher.start(5);
    // The song plays at full device volume, whatever the volume was.
    platform::waveOutSetVolume(0, 0x40004000);
    const std::uint64_t serial = PressPlaySong();
    ASSERT_NE(serial, 0u);
    ASSERT_TRUE(WaitUntilEnded(20));
    watcher.stop();

    const std::optional<platform::PlayRecord> record = platform::FindPlay(serial);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->Finished);
    EXPECT_EQ(record->FramesTaken, 8u * 9600);
    // Counting frames alone would not show a pause between two steps; the span from first to last
    // frame does.
    EXPECT_EQ(record->LastFrame - record->FirstFrame + 1, record->FramesTaken)
        << "the device never waited for a step";
    EXPECT_EQ(FForm->StringGrid1->PlayColumn(), -1) << "the mark goes when the song ends";
    // The label counts steps from 0 and keeps the last one after the end, so 8 steps leave it at
    // 7.
    EXPECT_EQ(FForm->Label29->text(), "7");

    // The mark moved through the columns in order, with PlayPos beside it.
    std::vector<int> columns;
    // Columns are one ahead of steps, so column 1 goes with label 0. Ticks with no mark, column
    // -1, are skipped, and repeated ticks on the same column are folded into one entry.
    for (const auto& [column, label] : shown) {
        if (column < 0) {
            continue;
        }
        EXPECT_EQ(label, QString::number(column - 1));
        if (columns.empty() || columns.back() != column) {
            columns.push_back(column);
        }
    }
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
    // The watcher only samples every 5 ms and a busy machine may miss a step, so five different
    // columns are enough rather than all eight.
    EXPECT_GE(columns.size(), 5u) << "the mark moved from step to step";
    EXPECT_EQ(columns.front(), 1);
    EXPECT_EQ(rows, std::set<int>{-1}) << "the whole column is marked, never a track's cell";

    const std::vector<std::int16_t> played = Played();
    // Front sounds in the very first step, so the render is not silent and gives a first sound to
    // line up on.
    const std::size_t start = FirstSound(played) - FirstSound(expected);
    ASSERT_GE(played.size(), start + expected.size());
    const auto mismatch =
        std::mismatch(expected.begin(), expected.end(), played.begin() + start).first;
    EXPECT_EQ(mismatch, expected.end())
        << "frame " << (mismatch - expected.begin()) / 2 << " differs";
    EXPECT_EQ(std::count(played.begin() + start + expected.size(), played.end(), 0),
              played.end() - (played.begin() + start + expected.size()))
        << "silence after the song";
}

// Builds the expected samples from single generator notes and its own mixing, without RenderSong,
// so a mistake in the render cannot hide by being on both sides of the comparison.
TEST_F(PlaySongTest, TwoTracksOfDifferentSoundsSoundEachAsTheGeneratorBuildsItsNotes) {
    SetTrack(0, {13, 25, 0, 8});
    SetTrack(2, {1, 41, 20});
    SongSounds[0].Waveform = tgTriangle;
    SongSounds[2].Waveform = tgSawtooth;
    SongSounds[2].Envelope = true;
    SongSounds[2].Attack = 20;
    SongSounds[2].Decay = 30;
    SongSounds[2].Sustain = 60;
    SongSounds[2].Release = 20;
    // These shapes must match the values given to SongSounds above, as they are the second,
    // separate description of the same two sounds.
    const GeneratorShape front = [](TToneGen& g) { g.SetWaveform(tgTriangle); };
    const GeneratorShape left = [](TToneGen& g) {
        g.SetWaveform(tgSawtooth);
        SetEnvelope(g, 20, 0, 30, 60, 20);
    };
    // The stereo mix of the generator's own notes: Front in the middle, Left on the left.
    std::vector<std::int16_t> expected(4 * 9600 * 2);
    for (std::size_t step = 0; step < 4; ++step) {
        const std::uint8_t f = SongPatterns[0][step];
        // Left has only three steps. Its fourth holds 255, the end mark, which is not 0 and would
        // otherwise be handed to the generator as a note.
        const std::uint8_t l = step < 3 ? SongPatterns[2][step] : 0;
        const std::vector<std::int16_t> silence(9600);
        const std::vector<std::int16_t> fs = f ? GeneratorNote(front, false, f) : silence;
        const std::vector<std::int16_t> ls = l ? GeneratorNote(left, true, l) : silence;
        for (std::size_t i = 0; i < 9600; ++i) {
            // Left and right samples alternate: frame 5 of step 1 goes to index 2 * (9600 + 5) =
            // 19210 and the one after it.
            const std::size_t at = 2 * (step * 9600 + i);
            // Front reaches both sides at a quarter, Left only the left side at a half. With fs
            // 1000 and ls 2000 the left sample is (4000 + 1000) / 4 = 1250 and the right one 250.
            // The sum is made in int, so it cannot overflow, and is rounded only once.
            expected[at] = static_cast<std::int16_t>((2 * ls[i] + fs[i]) / 4);
            expected[at + 1] = static_cast<std::int16_t>(fs[i] / 4);
        }
    }

    const std::uint64_t serial = PressPlaySong();
    ASSERT_NE(serial, 0u);
    ASSERT_TRUE(WaitUntilEnded(20));
    const std::optional<platform::PlayRecord> record = platform::FindPlay(serial);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->LastFrame - record->FirstFrame + 1, record->FramesTaken)
        << "the device never waited for a step";

    const std::vector<std::int16_t> played = Played();
    const std::size_t start = FirstSound(played) - FirstSound(expected);
    ASSERT_GE(played.size(), start + expected.size());
    const auto mismatch =
        std::mismatch(expected.begin(), expected.end(), played.begin() + start).first;
    EXPECT_EQ(mismatch, expected.end())
        << "frame " << (mismatch - expected.begin()) / 2 << " differs";
}

// Tries each way of stopping, with and without a loop. The cases share one window, so the one that
// closes it has to come last.
TEST_F(PlaySongTest, StopEndsItAtOnce) {
    struct Case {
        std::string How;
        bool Loop;
    };
    const Case cases[] = {
        {"Stop button", false},       {"F8", false}, {"Space", false},
        {"Stop button", true},        {"F8", true},  {"Space", true},
        {"closing the window", true},
    };
    for (const Case& c : cases) {
        const std::string how = c.How + (c.Loop ? " during a loop" : "");
        // Set afresh for each case, because the loop setting stays as the case before left it.
        Loop()->setChecked(c.Loop);
        // A loop of two steps has gone round twice before it is stopped.
        SetTrack(0, Repeat(12, c.Loop ? 2 : 250));
        const std::uint64_t serial = TypeWithFocus(FForm->StringGrid1, QKeySequence(Qt::Key_F5));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto record = platform::FindPlay(serial);
                // The record may not exist yet on the first polls, hence the check. With a loop,
                // more than 48000 frames means that two passes of 19200 frames are over and the
                // third is under way; without one, more than 19200 means the third step has begun.
                return record && record->FramesTaken > (c.Loop ? 5 : 2) * 9600;
            },
            10000))
            << how;
        if (c.How == "F8") {
            TypeKeys(QKeySequence(Qt::Key_F8));
        } else if (c.How == "Space") {
            TypeKeys(Space);
        } else if (c.How == "closing the window") {
            FWindow->close();
        } else {
            QTest::mouseClick(FForm->Button7, Qt::LeftButton);
        }
        // No wait comes before these checks: the player, the device and the grid's mark must all
        // have stopped by the time the key, click or close has been handled.
        EXPECT_FALSE(FForm->SongPlayer1->IsPlaying()) << how;
        EXPECT_FALSE(platform::IsSoundPlaying()) << how;
        EXPECT_EQ(FForm->StringGrid1->PlayColumn(), -1) << how;
        const std::uint64_t taken = platform::FindPlay(serial)->FramesTaken;
        // Gives a device that was still running time to take more frames, which the unchanged
        // count below would reveal.
        QTest::qWait(60);
        EXPECT_EQ(platform::FindPlay(serial)->FramesTaken, taken) << how << ": nothing after";
        // Twenty steps are far fewer than the 250 of the plain song, so the stop came from the
        // user's action and not from the song's end.
        EXPECT_LT(taken, 20u * 9600) << how;
    }
}

// The song is made while it plays, so an edit can only reach steps that have not been queued yet.
TEST_F(PlaySongTest, EditsAreHeardFromTheStepsNotYetMade) {
    SetTrack(0, Repeat(1, 12));
    const std::uint64_t serial = PressPlaySong();
    // While step 2 plays, steps 3 and 4 may already be queued, so step 5 is the first one sure to
    // be made from the edited pattern.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "2"; }, 10000));
    // At most two steps are queued ahead of the one playing.
    std::fill(SongPatterns[0].begin() + 5, SongPatterns[0].begin() + 12, 41);
    ASSERT_TRUE(WaitUntilEnded(20));
    const std::optional<platform::PlayRecord> record = platform::FindPlay(serial);
    ASSERT_TRUE(record);
    // The edit changes notes but not the length, so the stream must still be 12 steps long and
    // without a gap.
    EXPECT_EQ(record->LastFrame - record->FirstFrame + 1, 12u * 9600);

    const std::vector<std::int16_t> edited = RenderSong(SongPatterns, SongChannels::Stereo);
    const std::vector<std::int16_t> played = Played();
    // The edited render can serve for lining up because its opening steps are the same as those
    // played.
    const std::size_t start = FirstSound(played) - FirstSound(edited);
    ASSERT_GE(played.size(), start + edited.size());
    // Step 5 begins at sample 96000. Only the edited part is compared here.
    const std::size_t from = 5 * 9600 * 2;
    EXPECT_TRUE(std::equal(edited.begin() + from, edited.end(), played.begin() + start + from))
        << "steps 5 to 11 sound as edited";
}

// Enters a note with the mouse during the song and checks that it lands in the pattern and that
// the song then continues, neither stopping nor starting over.
TEST_F(PlaySongTest, TheWindowStaysUsableAndTheSongGoesOnAfterAKeysNote) {
    SetTrack(0, Repeat(20, 15));
    SetTrack(1, Repeat(0, 15));
    PressPlaySong();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "2"; }, 10000));
    QTest::mouseClick(FForm->RadioGroup1->Item(1), Qt::LeftButton);
    EditPoint = 3;
    ClickKey(FForm->Panel8); // "A" into Rear at step 3
    EXPECT_EQ(SongPatterns[1][3], 10);
    EXPECT_TRUE(FForm->SongPlayer1->IsPlaying()) << "the song waits for the key's note";
    // Read straight after the click: a label of 2 or more shows that the song did not go back to
    // its beginning.
    const int after = FForm->Label29->text().toInt();
    ASSERT_TRUE(WaitUntilEnded(20));
    EXPECT_EQ(FForm->Label29->text(), "14") << "the song went on to its end";
    EXPECT_GE(after, 2);
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// In each case the place to start from lies at or beyond the song's end. With three steps, 0 to 2
// exist, so even an edit point of 3 leaves nothing to play.
TEST_F(PlaySongTest, NothingPlaysWithoutAStepToPlay) {
    struct Case {
        const char* Name;
        int Steps;
        int EditPoint;
        QKeySequence Keys;
    };
    const Case cases[] = {
        {"an empty song", 0, 0, QKeySequence(Qt::Key_F5)},
        {"from the step after the end", 3, 3, SongFromHere},
        {"Space after the end", 3, 200, Space},
        {"Play Selection after the end", 3, 4, QKeySequence(Qt::Key_F7)},
        {"from the edit point that names no step", 3, 255, SongFromHere},
    };
    // The loop is on so that an empty range would also be caught if it were repeated instead of
    // refused.
    Loop()->setChecked(true);
    for (const Case& c : cases) {
        SetTrack(0, Repeat(5, c.Steps));
        EditPoint = static_cast<std::uint8_t>(c.EditPoint);
        EXPECT_EQ(TypeWithFocus(FForm->StringGrid1, c.Keys), 0u) << c.Name;
        EXPECT_FALSE(FForm->SongPlayer1->IsPlaying()) << c.Name;
        EXPECT_EQ(FForm->StringGrid1->PlayColumn(), -1) << c.Name;
        // The label was never moved from its first value, so no step was shown even for a moment.
        EXPECT_EQ(FForm->Label29->text(), "0") << c.Name;
    }
}

// Starts from different steps with different keys and focus, and compares each play with a slice
// of one render of the whole song. The longest track has 8 steps, so 7 is the last.
TEST_F(PlaySongTest, FromTheEditPointTheDeviceGetsTheRenderFromThatStep) {
    SetTrack(0, {10, 13, 0, 17, 22, 10, 5});
    SetTrack(1, {1, 1});
    SetTrack(2, {25, 0, 30, 30, 41, 0, 0, 2});
    SetTrack(3, {6, 200, 6, 8, 9});
    const std::vector<std::int16_t> song = RenderSong(SongPatterns, SongChannels::Stereo);
    struct Case {
        const char* Name;
        QWidget* Focus;
        QKeySequence Keys;
        int EditPoint;
    };
    const Case cases[] = {
        {"Shift+F5 at step 3", FForm->StringGrid1, SongFromHere, 3},
        {"Shift+F5 at step 0", FForm->Edit1, SongFromHere, 0},
        {"Shift+F5 at the last step", FForm->StringGrid1, SongFromHere, 7},
        {"Space in the grid at step 5", FForm->StringGrid1, Space, 5},
        {"Space on the track choice at step 1", FForm->RadioGroup1->Item(2), Space, 1},
        {"F7 without a selection at step 2", FForm->StringGrid1, QKeySequence(Qt::Key_F7), 2},
    };
    for (const Case& c : cases) {
        EditPoint = static_cast<std::uint8_t>(c.EditPoint);
        std::set<QString> labels;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            // The label still shows the last step of the case before until the new song begins, so
            // it is only noted while the grid has a mark.
            if (FForm->StringGrid1->PlayColumn() >= 0) {
                labels.insert(FForm->Label29->text());
            }
        });
        // Started before the keys are typed, so that the first step shown is not missed.
        watcher.start(5);
        const std::uint64_t serial = TypeWithFocus(c.Focus, c.Keys);
        ASSERT_NE(serial, 0u) << c.Name;
        ASSERT_TRUE(WaitUntilEnded(20)) << c.Name;
        watcher.stop();
        EXPECT_EQ(labels.count(QString::number(c.EditPoint)), 1u) << c.Name << ": shown first";
        // A song that began too early and skipped ahead would show one of these steps.
        for (int step = 0; step < c.EditPoint; ++step) {
            EXPECT_EQ(labels.count(QString::number(step)), 0u) << c.Name << ": step " << step;
        }
        EXPECT_EQ(FForm->Label29->text(), "7") << c.Name;
        // From step 3 five steps remain, 48000 frames; from step 7 just one, 9600.
        ExpectWholeStream(serial, static_cast<std::uint64_t>(8 - c.EditPoint) * 9600, c.Name);
        ExpectPlayed(Steps(song, c.EditPoint, 7), c.Name);
    }
}

// A selection decides which steps are played, not which tracks: even one made in a single track
// sounds all four. The song has 9 steps, the length of Left.
TEST_F(PlaySongTest, PlaySelectionSendsTheSelectedStepsOfAllFourTracks) {
    SetTrack(0, {10, 13, 0, 17, 22, 10, 5});
    SetTrack(1, {41, 41, 1, 1, 0, 3});
    SetTrack(2, {0, 8, 8, 8, 8, 8, 8, 8, 8});
    SetTrack(3, {0, 0, 30});
    const std::vector<std::int16_t> song = RenderSong(SongPatterns, SongChannels::Stereo);
    struct Case {
        const char* Name;
        StepSelection Selection;
    };
    // Spanning takes track and step of two opposite corners, in either order: (3, 3, 0, 0) covers
    // steps 0 to 3 of all tracks. The last case reaches beyond step 8, so steps 9 to 12 must come
    // out as silence.
    const Case cases[] = {
        {"steps 2 to 5 of Rear", StepSelection::Spanning(1, 2, 1, 5)},
        {"steps 0 to 3 of every track", StepSelection::Spanning(3, 3, 0, 0)},
        {"the last step of Left and Right", StepSelection::Spanning(2, 8, 3, 8)},
        {"steps 6 to 12, past the song's end", StepSelection::Spanning(0, 12, 0, 6)},
    };
    for (const Case& c : cases) {
        // Where the edit point is makes no difference.
        EditPoint = 7;
        FForm->SetSelection(c.Selection);
        // Makes sure the selection was kept as given, also where it goes past the song's end;
        // otherwise the lengths below would be checked against the wrong range.
        ASSERT_EQ(FForm->Selection(), c.Selection) << c.Name;
        const std::uint64_t serial = TypeWithFocus(FForm->StringGrid1, QKeySequence(Qt::Key_F7));
        ASSERT_NE(serial, 0u) << c.Name;
        ASSERT_TRUE(WaitUntilEnded(20)) << c.Name;
        EXPECT_EQ(FForm->Label29->text(), QString::number(c.Selection.LastStep)) << c.Name;
        // The silent steps count too: steps 6 to 12 are seven steps, 67200 frames, though only
        // three of them hold notes.
        ExpectWholeStream(serial, static_cast<std::uint64_t>(c.Selection.Steps()) * 9600, c.Name);
        ExpectPlayed(Steps(song, c.Selection.FirstStep, c.Selection.LastStep), c.Name);
    }
}

// Gives two tracks sounds of their own and checks that a looped selection is rendered with them in
// both passes.
TEST_F(PlaySongTest, PlaySelectionAndTheLoopSoundEachTrackInItsSound) {
    SetTrack(0, {10, 13, 0, 17, 22});
    SetTrack(1, {41, 41, 1, 1, 0, 3});
    SetTrack(2, {0, 8, 8, 20, 8});
    SongSounds[1].Waveform = tgSine;
    SongSounds[1].Envelope = true;
    SongSounds[1].Attack = 40;
    SongSounds[2].Waveform = tgNoise;
    SongSounds[2].AMLevels[0] = {50, tgTriangle, 300.0f};
    const std::vector<std::int16_t> song =
        RenderSong(SongPatterns, SongSounds, SongChannels::Stereo);
    const std::vector<std::int16_t> pass = Steps(song, 1, 3);
    // Guards the test itself: if the sounds made no difference, the comparison at the end would
    // also pass for a play that ignored them.
    ASSERT_NE(pass, Steps(RenderSong(SongPatterns, SongChannels::Stereo), 1, 3))
        << "the sounds change what the steps sound like";

    FForm->SetSelection(StepSelection::Spanning(0, 1, 2, 3));
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_L));
    ASSERT_TRUE(Loop()->isChecked());
    const std::uint64_t serial = TypeWithFocus(FForm->StringGrid1, QKeySequence(Qt::Key_F7));
    ASSERT_NE(serial, 0u);
    // Off again once the second pass has been queued: it ends with that pass.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto record = platform::FindPlay(serial);
            // One pass of three steps is 28800 frames, so anything above that is already part of
            // the second pass.
            return record && record->FramesTaken > 3 * 9600;
        },
        10000));
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_L));
    ASSERT_TRUE(WaitUntilEnded(20));
    // Two passes of three steps, 57600 frames, must arrive as a single stream without a gap where
    // they meet.
    ExpectWholeStream(serial, 2 * 3 * 9600, "two passes");
    ExpectPlayed(Joined(pass, pass), "two passes of steps 1 to 3 in the tracks' sounds");
}

// Each case plays exactly two passes: the loop is switched on before the start and off once the
// second pass shows. The steps seen in the grid, the frame count and the samples must then all
// agree on two passes from First to Last.
TEST_F(PlaySongTest, ALoopSendsTheSongsFramesOnePassAfterTheOther) {
    SetTrack(0, {10, 13, 0, 17, 22, 10, 5});
    SetTrack(1, {41, 41, 1, 1, 0, 3});
    SetTrack(3, {0, 0, 0, 0, 0, 0, 0, 33});
    const std::vector<std::int16_t> song = RenderSong(SongPatterns, SongChannels::Stereo);
    struct Case {
        const char* Name;
        QKeySequence Keys;
        int EditPoint;
        std::optional<StepSelection> Selection;
        int First;
        int Last;
    };
    const Case cases[] = {
        {"Play Song", QKeySequence(Qt::Key_F5), 4, std::nullopt, 0, 7},
        {"Play Song from step 3", SongFromHere, 3, std::nullopt, 3, 7},
        {"Space at step 1", Space, 1, std::nullopt, 1, 7},
        {"Play Selection", QKeySequence(Qt::Key_F7), 0, StepSelection::Spanning(1, 1, 2, 5), 1, 5},
        {"Play Selection past the song's end", QKeySequence(Qt::Key_F7), 0,
         StepSelection::Spanning(3, 4, 3, 10), 4, 10},
    };
    // Each case flips the loop with Ctrl+L once on and once off, which only works out if it begins
    // switched off.
    ASSERT_FALSE(Loop()->isChecked()) << "off at the start";
    for (const Case& c : cases) {
        TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_L));
        ASSERT_TRUE(Loop()->isChecked()) << c.Name;
        EditPoint = static_cast<std::uint8_t>(c.EditPoint);
        // An empty optional removes the selection for the cases that play without one.
        FForm->SetSelection(c.Selection);
        // The steps shown, each once as it comes.
        std::vector<int> shown;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            const int column = FForm->StringGrid1->PlayColumn();
            // Keeps one entry per step shown, so that the list rises within a pass and falls only
            // where a new pass begins. This needs ranges of more than one step, as a repeated
            // single step would leave no trace.
            if (column < 0 || (!shown.empty() && shown.back() == column - 1)) {
                return;
            }
            EXPECT_EQ(FForm->Label29->text(), QString::number(column - 1)) << c.Name;
            shown.push_back(column - 1);
        });
        watcher.start(5);
        const std::uint64_t serial = TypeWithFocus(FForm->StringGrid1, c.Keys);
        ASSERT_NE(serial, 0u) << c.Name;
        // Once the second pass has begun, the loop is turned off: it ends with that pass.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !std::is_sorted(shown.begin(), shown.end()); }, 10000))
            << c.Name;
        TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_L));
        ASSERT_FALSE(Loop()->isChecked()) << c.Name;
        ASSERT_TRUE(WaitUntilEnded(20)) << c.Name;
        watcher.stop();

        // Points to the first step that is lower than the one before it, which is the start of the
        // second pass.
        const auto wrap = std::is_sorted_until(shown.begin(), shown.end());
        ASSERT_NE(wrap, shown.end()) << c.Name;
        EXPECT_EQ(shown.front(), c.First) << c.Name;
        EXPECT_EQ(*wrap, c.First) << c.Name << ": the second pass starts where the first did";
        EXPECT_EQ(*(wrap - 1), c.Last) << c.Name << ": after the last step";
        // Another fall after the wrap would mean a third pass, so the rest must be in order.
        EXPECT_TRUE(std::is_sorted(wrap, shown.end())) << c.Name << ": two passes only";
        EXPECT_EQ(shown.back(), c.Last) << c.Name;
        const std::vector<std::int16_t> pass = Steps(song, c.First, c.Last);
        // Steps 4 to 10 are seven, so two passes make 14 steps or 134400 frames.
        ExpectWholeStream(serial, 2 * static_cast<std::uint64_t>(c.Last - c.First + 1) * 9600,
                          c.Name);
        ExpectPlayed(Joined(pass, pass), c.Name);
    }
}

// The loop is switched on at the latest moment, while the last step is already sounding, and must
// still take effect.
TEST_F(PlaySongTest, ALoopTurnedOnAtTheLastStepStillStartsAgain) {
    SetTrack(0, Repeat(9, 8));
    EditPoint = 5;
    TypeWithFocus(FForm->StringGrid1, SongFromHere);
    // At the last step nothing is left to queue, and the stream has been told so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "7"; }, 10000));
    Loop()->setChecked(true);
    // The label was at 7, so 5 can only come from a new pass, and it shows that the pass begins at
    // the song's starting step and not at step 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "5"; }, 10000))
        << "a second pass from the step the song started at";
    EXPECT_TRUE(FForm->SongPlayer1->IsPlaying());
    // The loop would otherwise go on without end, so the test has to stop it.
    TypeKeys(QKeySequence(Qt::Key_F8));
    EXPECT_FALSE(FForm->SongPlayer1->IsPlaying());
}

// Edits steps that the current pass has already played, so the first pass must sound like the old
// pattern and the second like the new one.
TEST_F(PlaySongTest, EditsDuringALoopAreHeardOnTheNextPassFromTheEditedStep) {
    SetTrack(0, Repeat(1, 8));
    SetTrack(2, Repeat(20, 8));
    const std::vector<std::int16_t> before = RenderSong(SongPatterns, SongChannels::Stereo);
    Loop()->setChecked(true);
    const std::uint64_t serial = TypeWithFocus(FForm->StringGrid1, QKeySequence(Qt::Key_F5));
    // While step 6 plays, step 7 and step 0 of the next pass may already be queued. Steps 2 to 4
    // are beyond that, so the whole edit falls into the second pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "6"; }, 10000));
    // Steps 2 to 4 have been played in this pass and are not queued again before the next.
    std::fill(SongPatterns[0].begin() + 2, SongPatterns[0].begin() + 5, 41);
    SongPatterns[3][3] = 12;
    // Waiting began at step 6, so a label of 1 belongs to the second pass. Switching the loop off
    // there leaves two passes of 8 steps.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "1"; }, 10000));
    Loop()->setChecked(false);
    ASSERT_TRUE(WaitUntilEnded(20));
    ExpectWholeStream(serial, 16u * 9600, "two passes");
    ExpectPlayed(Joined(before, RenderSong(SongPatterns, SongChannels::Stereo)),
                 "the first pass as it was, the second as edited");
}

// Space starts the song in the grid, but a widget that uses the key itself must receive it: a text
// box gets the character, the spin box keeps its value and the focused button is pressed.
TEST_F(PlaySongTest, SpaceKeepsItsMeaningInTheBoxesAndOnAFocusedButton) {
    SetTrack(0, Repeat(5, 10));
    struct Case {
        const char* Name;
        QWidget* Focus;
        QString Tone;         // Tone Length afterwards
        int Multiplier;       // Tone Multiplier afterwards
        std::uint8_t Entered; // step 4 of Front afterwards
    };
    const Case cases[] = {
        {"Tone Length", FForm->Edit1, "512 ", 1, 5},
        {"Tone Multiplier", FForm->CSpinEdit1, "512", 1, 5},
        {"Pause", FForm->Button1, "512", 1, RestStep},
    };
    for (const Case& c : cases) {
        FForm->Edit1->setText("512");
        // Puts the cursor behind the text without selecting it, so a typed space is added after
        // 512 and does not replace it.
        FForm->Edit1->end(false);
        EditPoint = 4;
        EXPECT_EQ(TypeWithFocus(c.Focus, Space), 0u) << c.Name;
        EXPECT_FALSE(FForm->SongPlayer1->IsPlaying()) << c.Name << ": nothing plays";
        EXPECT_EQ(FForm->Edit1->text(), c.Tone) << c.Name;
        EXPECT_EQ(FForm->CSpinEdit1->Value(), c.Multiplier) << c.Name;
        EXPECT_EQ(SongPatterns[0][4], c.Entered) << c.Name;
        // Restores the step for the next case, since pressing Pause writes a rest there.
        SongPatterns[0][4] = 5;
    }
}

// Mute and solo: every play of the song sounds as the render with only the tracks heard, which is
// the song with the other tracks made rests; the song, its history and its file never change.
TEST_F(PlaySongTest, MutedTracksAndThoseNotSoloedAreLeftOutOfEveryPlay) {
    SetTrack(0, {10, 13, 0, 17, 22, 10});
    SetTrack(1, {1, 1, 5});
    SetTrack(2, {25, 0, 30, 30, 41});
    SetTrack(3, {6, 200, 6, 6, 6, 6});
    // A copy from before any muting, used both to render what is expected and to check at the end
    // that the song was left alone.
    const TSongPatterns song = SongPatterns;
    // Gets the expected samples in two ways, by turning the other tracks into rests and by passing
    // the heard tracks to the render, and checks that they agree before returning them.
    const auto heard = [&](std::initializer_list<int> tracks) {
        HeardTracks only;
        for (const int t : tracks) {
            only.set(static_cast<std::size_t>(t));
        }
        const std::vector<std::int16_t> rests =
            RenderSong(OnlyTracksHeard(song, only), SongChannels::Stereo);
        EXPECT_EQ(RenderSong(song, SongSounds, SongChannels::Stereo, only), rests);
        return rests;
    };
    // Collects what the user sees of each track: the letters after its name and whether its grid
    // row is dimmed. Track t is in row t + 1.
    const auto marks = [&] {
        QStringList shown;
        for (int t = 0; t < 4; ++t) {
            // The mark stands after a thin space.
            shown << FForm->RadioGroup1->Item(t)->text().replace(QChar(0x2009), QLatin1Char(' ')) +
                         (FForm->StringGrid1->RowDimmed(t + 1) ? " dimmed" : "");
        }
        return shown;
    };

    QTest::mouseClick(FForm->RadioGroup1->Item(1), Qt::LeftButton);
    TypeKeys(QKeySequence("Ctrl+M"));
    EXPECT_EQ(marks(), (QStringList{"Front", "Rear M dimmed", "Left", "Right"}));
    PressPlaySong();
    ASSERT_TRUE(WaitUntilEnded(20));
    ExpectPlayed(heard({0, 2, 3}), "Rear muted");

    // A solo leaves out every track not soloed, the loop and Play Selection too.
    QTest::mouseClick(FForm->RadioGroup1->Item(2), Qt::LeftButton);
    TypeKeys(QKeySequence("Ctrl+Shift+M"));
    // Rear keeps its M while Left is soloed, so the mute is still there when the solo ends. Front
    // and Right are dimmed though they are not muted.
    EXPECT_EQ(marks(), (QStringList{"Front dimmed", "Rear M dimmed", "Left S", "Right dimmed"}));
    EditPoint = 2;
    TypeWithFocus(FForm->StringGrid1, SongFromHere);
    ASSERT_TRUE(WaitUntilEnded(20));
    // Left has only 5 steps but the song has 6, so step 5 is expected as silence and still has to
    // be played.
    ExpectPlayed(Steps(heard({2}), 2, 5), "Left soloed, from step 2");
    FForm->SetSelection(StepSelection::Spanning(0, 1, 3, 3));
    Loop()->setChecked(true);
    TypeWithFocus(FForm->StringGrid1, QKeySequence(Qt::Key_F7));
    // Waiting for 1, then 3, then 1 again proves that a second pass has begun; a single wait for 1
    // would already be met in the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "1"; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "3"; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "1"; }, 10000))
        << "a second pass";
    Loop()->setChecked(false);
    ASSERT_TRUE(WaitUntilEnded(20));
    const std::vector<std::int16_t> pass = Steps(heard({2}), 1, 3);
    ExpectPlayed(Joined(pass, pass), "the loop over steps 1 to 3 with Left soloed");

    // Both off again: the whole song.
    TypeKeys(QKeySequence("Ctrl+Shift+M"));
    // Ctrl+M acts on the selected track, so Rear is selected again before its mute is taken off.
    QTest::mouseClick(FForm->RadioGroup1->Item(1), Qt::LeftButton);
    TypeKeys(QKeySequence("Ctrl+M"));
    EXPECT_EQ(marks(), (QStringList{"Front", "Rear", "Left", "Right"}));
    PressPlaySong();
    ASSERT_TRUE(WaitUntilEnded(20));
    ExpectPlayed(RenderSong(song, SongChannels::Stereo), "every track heard again");

    // Muting and soloing must leave no trace in the pattern, the undo history or the saved state.
    EXPECT_EQ(SongPatterns, song);
    EXPECT_FALSE(FWindow->EditActions().Undo->isEnabled()) << "no step of the history";
    EXPECT_TRUE(FForm->History->IsClean()) << "nothing to save, nor to keep in a recovery copy";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// Mutes Front while step 2 plays, with Rear going on, so the change shows as one track dropping
// out of the mix.
TEST_F(PlaySongTest, AMuteWhilePlayingIsHeardFromTheStepsNotYetMade) {
    SetTrack(0, Repeat(1, 12));
    SetTrack(1, Repeat(20, 12));
    const TSongPatterns song = SongPatterns;
    PressPlaySong();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->Label29->text() == "2"; }, 10000));
    TypeKeys(QKeySequence("Ctrl+M")); // Front, the track selected
    ASSERT_TRUE(WaitUntilEnded(20));

    const std::vector<std::int16_t> whole = RenderSong(song, SongChannels::Stereo);
    // Bit 1 is Rear, the only track still heard after the mute.
    const std::vector<std::int16_t> muted =
        RenderSong(OnlyTracksHeard(song, HeardTracks(0b0010)), SongChannels::Stereo);
    const std::vector<std::int16_t> played = Played();
    ASSERT_GE(FirstSound(played), FirstSound(whole));
    const std::size_t start = FirstSound(played) - FirstSound(whole);
    ASSERT_GE(played.size(), start + whole.size());
    const std::size_t step = 9600 * 2;
    // Steps 0 and 1 were over before the key was pressed. Steps 2 to 4 are left unchecked, because
    // how many of them were already queued depends on timing.
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 2 * step, played.begin() + start))
        << "steps 0 and 1 sound whole";
    // At most two steps are queued ahead of the one playing.
    EXPECT_TRUE(
        std::equal(muted.begin() + 5 * step, muted.end(), played.begin() + start + 5 * step))
        << "steps 5 to 11 without Front";
}

// A mute applies to playing the song, not to entering notes or playing the one track. Each call of
// Played closes the output, so every count covers only the sound made since the one before.
TEST_F(PlaySongTest, AMutedTracksEnteredNoteAndItsPreviewStillSound) {
    // Counts the samples that are not zero, as the check here is whether something sounds and not
    // which note it is.
    const auto sounds = [](const std::vector<std::int16_t>& samples) {
        return std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    };
    SetMultiplier(1);
    TypeKeys(QKeySequence("Ctrl+M")); // Front
    TypeKeys(QKeySequence("Ctrl+Shift+M"));
    TypeKeys(QKeySequence("Ctrl+Shift+M")); // a solo on and off leaves the mute
    ASSERT_TRUE(FForm->StringGrid1->RowDimmed(1));
    ClickKey(FForm->Panel10);
    EXPECT_EQ(SongPatterns[0][0], 9) << "the note is entered";
    EXPECT_GT(sounds(Played()), 9600 / 2) << "the clicked note sounds";
    TypeKeys(QKeySequence(Qt::Key_Q)); // a note key of the computer keyboard
    EXPECT_TRUE(IsNote(SongPatterns[0][1])) << "the typed note is entered";
    // A typed note sounds while the window goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform::IsSoundPlaying(); }, 10000));
    EXPECT_GT(sounds(Played()), 9600 / 2) << "the typed note sounds";

    // Entering the two notes moved the edit point on, so it is set back to the first of them.
    EditPoint = 0;
    TypeKeys(QKeySequence(Qt::Key_F6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platform::IsSoundPlaying(); }, 10000));
    EXPECT_GT(sounds(Played()), 9600 / 2) << "Play one Track sounds the muted track";

    PressPlaySong();
    ASSERT_TRUE(WaitUntilEnded(20));
    // Front holds the only notes, so with it muted the whole recording must be zero. ExpectPlayed
    // cannot check this, as it needs a first sound to line up on.
    EXPECT_EQ(sounds(Played()), 0) << "Play Song leaves it out";
}
