// Every door a file comes in by, through the real window: a song named on the command line or
// dropped, a MIDI file to import. Only a regular file within its limit is read, and the rest is
// refused at once with its reason; and a song replaced from outside while it loads comes in as
// one of its versions, whole.
#include "EditingTestSupport.h"

#include "EditorStart.h"
#include "IniFile.h"
#include "MidiReader.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

namespace {

// A song with a Front track of its own and a Front sound of its own: two of these differ in
// every key a load reads.
std::string SongVersion(int version) {
    std::string file = "[Patterns]\r\n";
    for (int t = 0; t < 4; ++t) {
        file += "pattern_" + std::to_string(t) + "=\"" + std::to_string(100 + version) + "," +
                std::to_string(version) + "," + std::to_string(t + 1) + ",255\"\r\n";
    }
    // As in the report: a full section, and one that holds only the waveform.
    if (version % 2 == 1) {
        file += "[Sound Front]\r\nWaveform=sawtooth\r\nEnvelope=1\r\nAttack=20\r\nHold=10\r\n"
                "Decay=30\r\nSustain=50\r\nRelease=60\r\nAMUseMultiplier=1\r\n";
    } else {
        file += "[Sound Front]\r\nWaveform=sine\r\n";
    }
    return file;
}

} // namespace

class FileDoorsTest : public EditingTest {
  protected:
    // Sets the window's song to one that a refused load must leave as it is.
    void MarkSong() {
        SongPatterns[0][0] = 7;
        FForm->StringGrid1->SetCells(1, 1, "7");
    }
};

TEST_F(FileDoorsTest, ASongDoorTakesOnlyARegularFileAndSaysWhyAtOnce) {
    std::filesystem::create_directory(Path("folder.snd").toStdString());
    ASSERT_EQ(mkfifo(Path("fifo.snd").toLocal8Bit().constData(), 0600), 0);
    WriteBytes(Path("big.snd"), "[Patterns]\r\n;" + std::string(platform::MaxIniFileBytes, 'x'));
    const struct {
        QString Path;
        QString Refusal;
    } cases[] = {
        {Path("folder.snd"), Path("folder.snd") + " is not a regular file"},
        {Path("fifo.snd"), Path("fifo.snd") + " is not a regular file"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {"/dev/null", "/dev/null is not a regular file"},
        {Path("big.snd"), Path("big.snd") + " is larger than 1 MB"},
    };
    for (const auto& c : cases) {
        const std::string name = c.Path.toStdString();
        // Named on the command line.
        FErrors.clear();
        MarkSong();
        QElapsedTimer clock;
        clock.start();
        StartEditor(*FWindow, QFile::encodeName(c.Path).toStdString());
        EXPECT_LT(clock.elapsed(), 2000) << name;
        EXPECT_EQ(FErrors, QStringList{c.Refusal}) << name;
        EXPECT_EQ(SongPatterns[0][0], 7) << name;
        EXPECT_EQ(Cell(1, 1), "7") << name;
        EXPECT_FALSE(FWindow->isWindowModified()) << name;
        EXPECT_TRUE(History().FileName().empty()) << name;

        // Dropped on the window, where its name makes it a song.
        if (!c.Path.endsWith(".snd")) {
            continue;
        }
        FErrors.clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(c.Path)});
        QWidget* target = FForm->StringGrid1->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted()) << name;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !FErrors.isEmpty(); }, 2000)) << name;
        EXPECT_EQ(FErrors, QStringList{c.Refusal}) << name;
        EXPECT_EQ(SongPatterns[0][0], 7) << name;
        EXPECT_FALSE(FWindow->isWindowModified()) << name;
    }
}

TEST_F(FileDoorsTest, ImportMidiRefusesAFifoAndADeviceAtOnce) {
    ASSERT_EQ(mkfifo(Path("fifo.mid").toLocal8Bit().constData(), 0600), 0);
    {
        std::ofstream big(Path("big.mid").toStdString(), std::ios::binary);
        big << "MThd";
        big.seekp(static_cast<std::streamoff>(MaxMidiFileBytes));
        big << 'x';
    }
    const struct {
        QString Path;
        QString Refusal;
    } cases[] = {
        {Path("fifo.mid"), Path("fifo.mid") + " is not a regular file"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {Path("big.mid"), Path("big.mid") + " is larger than 64 MB"},
    };
    for (const auto& c : cases) {
        FErrors.clear();
        MarkSong();
        const int steps = History().Stack().count();
        QElapsedTimer clock;
        {
            ModalAnswers answers({[&](QWidget* dialog) {
                clock.start();
                TypeFileName(c.Path)(dialog);
            }});
            TypeKeys(QKeySequence("Ctrl+I"));
        }
        EXPECT_LT(clock.elapsed(), 2000) << c.Path.toStdString();
        EXPECT_EQ(FErrors, QStringList{c.Refusal}) << c.Path.toStdString();
        EXPECT_EQ(SongPatterns[0][0], 7) << c.Path.toStdString();
        EXPECT_EQ(History().Stack().count(), steps) << c.Path.toStdString();
    }
}

// Hundreds of rounds of: the editor saves the song, a new version comes in from outside, the
// editor loads it while other versions keep being renamed in, as fast as a thread can. Each
// load must give the song of exactly one version: its four tracks, its Tone Length and its
// sound, never parts of two (as when each key was read from the file anew) and never an error.
TEST_F(FileDoorsTest, ALoadRacingReplacementsFromOutsideGivesOneVersionWhole) {
    const std::string song = Path("loop.snd").toStdString();
    constexpr int versions = 4;
    // What the window shows after loading each version by itself.
    struct Shown {
        TSongPatterns Patterns;
        QString ToneLength;
        TrackSound Front;
    };
    std::vector<Shown> shown;
    for (int v = 0; v < versions; ++v) {
        const std::string alone = Path("v" + QString::number(v) + ".snd").toStdString();
        testfiles::WriteBytes(alone, SongVersion(v));
        FForm->LoadSongFile(alone);
        shown.push_back({SongPatterns, FForm->Edit1->text(), SongSounds[0]});
    }
    ASSERT_NE(shown[0].Front, shown[1].Front);
    ASSERT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();

    std::atomic<bool> stop{false};
    std::atomic<int> replacements{0};
    std::thread outside([&] {
        // As an outside program replaces a file: writes a new one beside it, renames it over.
        const std::string beside = song + ".new";
        for (int round = 0; !stop; ++round) {
            testfiles::WriteBytes(beside, SongVersion(round % versions));
            std::rename(beside.c_str(), song.c_str());
            ++replacements;
        }
    });
    testfiles::WriteBytes(song, SongVersion(0));
    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    int mixed = 0;
    std::string failure;
    for (; rounds < 400 && clock.elapsed() < 15000; ++rounds) {
        try {
            FForm->LoadSongFile(song);
            FForm->SaveClick(nullptr);
        } catch (const std::exception& error) {
            failure = error.what();
            break;
        }
        const auto same = [&](const Shown& s) {
            return s.Patterns == SongPatterns && s.ToneLength == FForm->Edit1->text() &&
                   s.Front == SongSounds[0];
        };
        if (std::none_of(shown.begin(), shown.end(), same)) {
            ++mixed;
        }
    }
    stop = true;
    outside.join();
    EXPECT_EQ(failure, "") << "after " << rounds << " rounds";
    EXPECT_EQ(mixed, 0) << "of " << rounds << " loads";
    EXPECT_GE(rounds, 100);
    EXPECT_GT(replacements, rounds) << "the replacements raced the loads";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}
