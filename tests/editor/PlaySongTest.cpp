// Play Song through the real sound output: SDL's disk driver writes what the device was given,
// which is compared with the song's stereo render frame for frame.

#include "EditorTestSupport.h"

#include "GeneratorNote.h"
#include "SongSound.h"
#include "SoundOutput.h"
#include "SoundOutputProbe.h"
#include "TempFolder.h"

#include <QMenuBar>
#include <fstream>
#include <iterator>

namespace {

void SetTrack(int t, const std::vector<std::uint8_t>& steps) {
    std::fill(SongPatterns[t].begin(), SongPatterns[t].end(), 255);
    std::copy(steps.begin(), steps.end(), SongPatterns[t].begin());
}

std::vector<std::uint8_t> Repeat(std::uint8_t value, int count) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count), value);
}

std::size_t FirstSound(const std::vector<std::int16_t>& samples) {
    return static_cast<std::size_t>(
        std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; }) -
        samples.begin());
}

} // namespace

class PlaySongTest : public EditorTest {
  protected:
    void SetUp() override {
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (FFolder.Path() + "/played.raw").c_str(), 1);
        EditorTest::SetUp();
        for (int t = 0; t < 4; ++t)
            SetTrack(t, {});
    }
    void TearDown() override {
        EditorTest::TearDown();
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Every sample the device was given since it opened (closing it flushes the file).
    std::vector<std::int16_t> Played() {
        platform::CloseSoundOutput();
        std::ifstream in(FFolder.Path() + "/played.raw", std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(raw.size() / 2);
        std::memcpy(samples.data(), raw.data(), samples.size() * 2);
        return samples;
    }

    // Starts the song with F5 and returns its stream's number.
    std::uint64_t PressPlaySong() {
        TypeKeys(QKeySequence(Qt::Key_F5));
        return Form->SongPlayer1->StreamSerial();
    }

    bool WaitUntilEnded(int seconds) {
        return QTest::qWaitFor([this] { return !Form->SongPlayer1->IsPlaying(); }, seconds * 1000);
    }

    TempFolder FFolder;
};

TEST_F(PlaySongTest, TheDeviceGetsTheStereoRenderWithNoGapAndTheGridFollows) {
    SetTrack(0, {10, 13, 0, 17, 22, 10});
    SetTrack(1, {1, 1});
    SetTrack(2, {25, 0, 30, 30, 30, 30, 30, 41});
    SetTrack(3, {6, 200, 6});
    const std::vector<std::int16_t> expected = RenderSong(SongPatterns, SongChannels::Stereo);
    ASSERT_EQ(expected.size(), 8u * 9600 * 2);

    // What the window shows on each tick while the song plays.
    std::vector<std::pair<int, QString>> shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        shown.emplace_back(Form->StringGrid1->PlayColumn(), Form->Label29->text());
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
    EXPECT_TRUE(record->finished);
    EXPECT_EQ(record->framesTaken, 8u * 9600);
    EXPECT_EQ(record->lastFrame - record->firstFrame + 1, record->framesTaken)
        << "the device never waited for a step";
    EXPECT_EQ(Form->StringGrid1->PlayColumn(), -1) << "the mark goes when the song ends";
    EXPECT_EQ(Form->Label29->text(), "7");

    // The mark moved through the columns in order, with PlayPos beside it.
    std::vector<int> columns;
    for (const auto& [column, label] : shown) {
        if (column < 0)
            continue;
        EXPECT_EQ(label, QString::number(column - 1));
        if (columns.empty() || columns.back() != column)
            columns.push_back(column);
    }
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
    EXPECT_GE(columns.size(), 5u) << "the mark moved from step to step";
    EXPECT_EQ(columns.front(), 1);

    const std::vector<std::int16_t> played = Played();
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
    const GeneratorShape front = [](TToneGen& g) { g.SetWaveform(tgTriangle); };
    const GeneratorShape left = [](TToneGen& g) {
        g.SetWaveform(tgSawtooth);
        SetEnvelope(g, 20, 0, 30, 60, 20);
    };
    // The stereo mix of the generator's own notes: Front in the middle, Left on the left.
    std::vector<std::int16_t> expected(4 * 9600 * 2);
    for (std::size_t step = 0; step < 4; ++step) {
        const std::uint8_t f = SongPatterns[0][step];
        const std::uint8_t l = step < 3 ? SongPatterns[2][step] : 0;
        const std::vector<std::int16_t> silence(9600);
        const std::vector<std::int16_t> fs = f ? GeneratorNote(front, false, f) : silence;
        const std::vector<std::int16_t> ls = l ? GeneratorNote(left, true, l) : silence;
        for (std::size_t i = 0; i < 9600; ++i) {
            const std::size_t at = 2 * (step * 9600 + i);
            expected[at] = static_cast<std::int16_t>((2 * ls[i] + fs[i]) / 4);
            expected[at + 1] = static_cast<std::int16_t>(fs[i] / 4);
        }
    }

    const std::uint64_t serial = PressPlaySong();
    ASSERT_NE(serial, 0u);
    ASSERT_TRUE(WaitUntilEnded(20));
    const std::optional<platform::PlayRecord> record = platform::FindPlay(serial);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastFrame - record->firstFrame + 1, record->framesTaken)
        << "the device never waited for a step";

    const std::vector<std::int16_t> played = Played();
    const std::size_t start = FirstSound(played) - FirstSound(expected);
    ASSERT_GE(played.size(), start + expected.size());
    const auto mismatch =
        std::mismatch(expected.begin(), expected.end(), played.begin() + start).first;
    EXPECT_EQ(mismatch, expected.end())
        << "frame " << (mismatch - expected.begin()) / 2 << " differs";
}

TEST_F(PlaySongTest, StopEndsItAtOnce) {
    for (const std::string how : {"Stop button", "F8", "closing the window"}) {
        SetTrack(0, Repeat(12, 250));
        const std::uint64_t serial = PressPlaySong();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto record = platform::FindPlay(serial);
                return record && record->framesTaken > 2 * 9600;
            },
            10000))
            << how;
        if (how == "F8")
            TypeKeys(QKeySequence(Qt::Key_F8));
        else if (how == "closing the window")
            Window->close();
        else
            QTest::mouseClick(Form->Button7, Qt::LeftButton);
        EXPECT_FALSE(Form->SongPlayer1->IsPlaying()) << how;
        EXPECT_FALSE(platform::IsSoundPlaying()) << how;
        EXPECT_EQ(Form->StringGrid1->PlayColumn(), -1) << how;
        const std::uint64_t taken = platform::FindPlay(serial)->framesTaken;
        QTest::qWait(60);
        EXPECT_EQ(platform::FindPlay(serial)->framesTaken, taken) << how << ": nothing after";
        EXPECT_LT(taken, 20u * 9600) << how;
    }
}

TEST_F(PlaySongTest, EditsAreHeardFromTheStepsNotYetMade) {
    SetTrack(0, Repeat(1, 12));
    const std::uint64_t serial = PressPlaySong();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Label29->text() == "2"; }, 10000));
    // At most two steps are queued ahead of the one playing.
    std::fill(SongPatterns[0].begin() + 5, SongPatterns[0].begin() + 12, 41);
    ASSERT_TRUE(WaitUntilEnded(20));
    const std::optional<platform::PlayRecord> record = platform::FindPlay(serial);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->lastFrame - record->firstFrame + 1, 12u * 9600);

    const std::vector<std::int16_t> edited = RenderSong(SongPatterns, SongChannels::Stereo);
    const std::vector<std::int16_t> played = Played();
    const std::size_t start = FirstSound(played) - FirstSound(edited);
    ASSERT_GE(played.size(), start + edited.size());
    const std::size_t from = 5 * 9600 * 2;
    EXPECT_TRUE(std::equal(edited.begin() + from, edited.end(), played.begin() + start + from))
        << "steps 5 to 11 sound as edited";
}

TEST_F(PlaySongTest, TheWindowStaysUsableAndTheSongGoesOnAfterAKeysNote) {
    SetTrack(0, Repeat(20, 15));
    SetTrack(1, Repeat(0, 15));
    PressPlaySong();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Label29->text() == "2"; }, 10000));
    QTest::mouseClick(Form->RadioGroup1->Item(1), Qt::LeftButton);
    EditPoint = 3;
    ClickKey(Form->Panel8); // "A" into Rear at step 3
    EXPECT_EQ(SongPatterns[1][3], 10);
    EXPECT_TRUE(Form->SongPlayer1->IsPlaying()) << "the song waits for the key's note";
    const int after = Form->Label29->text().toInt();
    ASSERT_TRUE(WaitUntilEnded(20));
    EXPECT_EQ(Form->Label29->text(), "14") << "the song went on to its end";
    EXPECT_GE(after, 2);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(PlaySongTest, AnEmptySongPlaysNothing) {
    EXPECT_EQ(PressPlaySong(), 0u);
    EXPECT_FALSE(Form->SongPlayer1->IsPlaying());
    EXPECT_EQ(Form->StringGrid1->PlayColumn(), -1);
}
