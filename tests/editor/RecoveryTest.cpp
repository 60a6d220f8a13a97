// Recovery copies through the real window: written within a second of every change, removed
// when the song is clean again, kept when the editor is killed or its session ends, offered at
// the next start, and never taken from an editor that still runs.
#include "EditingTestSupport.h"

#include "EditorProgram.h"
#include "EditorStart.h"
#include "Exceptions.h"
#include "FileLock.h"
#include "RecoveryCopy.h"
#include "RecoveryFolder.h"
#include "SongFile.h"
#include "SongRecovery.h"

#include <QPushButton>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

TSongPatterns EmptySong() {
    TSongPatterns song{};
    for (auto& track : song) {
        std::fill(track.begin(), track.begin() + SongLength, EndMark);
    }
    return song;
}

// The copies in the recovery folder, by file name.
std::vector<std::string> Copies() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(RecoveryFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".snd") && !name.starts_with('.')) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Everything in the recovery folder, temporary files and locks included.
std::size_t FilesInFolder() {
    std::error_code error;
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(RecoveryFolder(), error)) {
        ++count;
    }
    return count;
}

// Clicks the button captioned text of the message box showing, after checking that its text
// holds every one of parts.
ModalAnswers::Action Press(const QString& text, const QStringList& parts) {
    return [text, parts](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr) << "not a message box";
        for (const QString& part : parts) {
            EXPECT_TRUE(box->text().contains(part))
                << box->text().toStdString() << " has no " << part.toStdString();
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString() << " in " << box->text().toStdString();
        box->reject();
    };
}

// Answers the message boxes that open while it lives, one action each, in order. Boxes shown one
// after another may share an address, so each box answered is marked rather than remembered.
class BoxAnswers {
  public:
    explicit BoxAnswers(std::deque<ModalAnswers::Action> actions) : FActions(std::move(actions)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->property("answered").toBool() || FActions.empty()) {
                return;
            }
            box->setProperty("answered", true);
            const ModalAnswers::Action action = FActions.front();
            FActions.pop_front();
            action(box);
        });
        FTimer.start(10);
    }
    ~BoxAnswers() { EXPECT_TRUE(FActions.empty()) << FActions.size() << " boxes never opened"; }
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;

  private:
    std::deque<ModalAnswers::Action> FActions;
    QTimer FTimer;
};

// Whether an editor holds the copy: its lock cannot be taken.
bool Held(const std::string& name) {
    return platform::TFileLock::TryTake(LockPathOf(RecoveryFolder() + "/" + name)) == nullptr;
}

} // namespace

class RecoveryTest : public EditingTest {
  protected:
    void SetUp() override {
        // Copies that windows of earlier tests in this process left.
        std::error_code ignored;
        std::filesystem::remove_all(RecoveryFolder(), ignored);
        EditingTest::SetUp();
    }

    // The window's copy once it holds what check accepts; false after a generous wait.
    bool CopyShows(const std::function<bool(const TRecoveredSong&)>& check, int timeoutMs = 5000) {
        return QTest::qWaitFor(
            [&] {
                const std::string path = FForm->Recovery->CopyPath();
                if (path.empty()) {
                    return false;
                }
                try {
                    return check(ReadRecoveryCopy(path));
                } catch (const std::exception&) {
                    return false;
                }
            },
            timeoutMs);
    }
    bool CopyIsSong() {
        return CopyShows(
            [](const TRecoveredSong& copy) { return copy.Value.Tracks == SongPatterns; });
    }
};

TEST_F(RecoveryTest, EveryChangeIsInTheCopyWithinASecond) {
    EXPECT_TRUE(Copies().empty()) << "an unchanged song has no copy";
    QElapsedTimer since;
    since.start();
    ClickKey(FForm->Panel5);
    ASSERT_TRUE(CopyIsSong());
    std::printf("a note was in the copy after %lld ms\n", static_cast<long long>(since.elapsed()));
    const std::string path = FForm->Recovery->CopyPath();
    struct stat folder {};
    ASSERT_EQ(stat(RecoveryFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the folder is the user's alone";
    EXPECT_EQ(Copies().size(), 1u);
    EXPECT_TRUE(Held(std::filesystem::path(path).filename().string()));

    // A stream of changes with no pause: the copy keeps up instead of waiting for a pause.
    // Each rest moves the edit point on, so the copy's rests tell how far behind it is.
    const auto rests = [](const TSongPatterns& song) {
        return static_cast<int>(
            std::count(song[0].begin(), song[0].begin() + SongLength, RestStep));
    };
    // Generous for a loaded machine: a rest entered 1.5 s ago must be in the copy.
    constexpr qint64 bound = 1500;
    std::vector<qint64> enteredAt;
    int lastLag = 0;
    QElapsedTimer stream;
    stream.start();
    while (stream.elapsed() < 3000) {
        QTest::mouseClick(FForm->Button1, Qt::LeftButton);
        enteredAt.push_back(stream.elapsed());
        QTest::qWait(40);
        const qint64 now = stream.elapsed();
        const auto due = std::count_if(enteredAt.begin(), enteredAt.end(),
                                       [now](qint64 at) { return at < now - bound; });
        const int copied = rests(ReadRecoveryCopy(path).Value.Tracks);
        ASSERT_GE(copied, due) << "rests entered more than " << bound << " ms before " << now
                               << " ms are not in the copy";
        lastLag = static_cast<int>(enteredAt.size()) - copied;
    }
    std::printf("the copy was %d rests behind at the end of a stream of %zu\n", lastLag,
                enteredAt.size());

    // A track's sound, given as the Track Sound dialog's OK gives it.
    FForm->History->Record(QStringLiteral("Track Sound"), [] { SongSounds[2].Waveform = tgNoise; });
    EXPECT_TRUE(CopyShows(
        [](const TRecoveredSong& copy) { return copy.Value.Sounds[2].Waveform == tgNoise; }));

    // A typed Tone Length, before it is a step of its own.
    FForm->Edit1->setFocus();
    QTest::keyClicks(FForm->Edit1, QStringLiteral("7"));
    const std::string typed = std::to_string(FForm->Edit1->text().toInt());
    EXPECT_TRUE(
        CopyShows([typed](const TRecoveredSong& copy) { return copy.Value.ToneLength == typed; }));
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

class RecoveryCleanTest;

struct CleanWay {
    const char* Name;
    std::function<void(RecoveryCleanTest& test)> Make;
};

class RecoveryCleanTest : public RecoveryTest, public ::testing::WithParamInterface<CleanWay> {
  public:
    void SaveTo(const QString& name) { SaveAs(Path(name)); }
    void UndoOnce() { Undo(); }
    void Enter(int key) { ClickKey(FForm->Key(key)); }
    bool CloseWindow() { return FWindow->close(); }
    void DropWindow() {
        FForm = nullptr;
        FWindow.reset();
    }
};

TEST_P(RecoveryCleanTest, TheCopyGoesWhenNothingIsUnsaved) {
    ClickKey(FForm->Panel5);
    ASSERT_TRUE(CopyIsSong());
    GetParam().Make(*this);
    EXPECT_TRUE(QTest::qWaitFor([] { return FilesInFolder() == 0; }, 5000))
        << FilesInFolder() << " files left";
    // Nothing comes back later either.
    QTest::qWait(2 * TSongRecovery::Delay);
    EXPECT_EQ(FilesInFolder(), 0u);
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

const CleanWay CleanWays[] = {
    {"Save", [](RecoveryCleanTest& test) { test.SaveTo("saved.snd"); }},
    {"UndoToTheSavedSong", [](RecoveryCleanTest& test) { test.UndoOnce(); }},
    {"DiscardAtTheCloseQuestion",
     [](RecoveryCleanTest& test) {
         ModalAnswers answers(
             {Answer(QStringLiteral("Save changes to the song?"), QMessageBox::Discard)});
         EXPECT_TRUE(test.CloseWindow());
     }},
    {"CloseAfterASave",
     [](RecoveryCleanTest& test) {
         test.SaveTo("saved.snd");
         test.Enter(7);
         test.UndoOnce();
         EXPECT_TRUE(test.CloseWindow());
     }},
    {"WindowGoneWithTheSongSaved",
     [](RecoveryCleanTest& test) {
         test.SaveTo("saved.snd");
         test.DropWindow();
     }},
};

std::string CleanWayName(const ::testing::TestParamInfo<CleanWay>& way) {
    return way.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Ways, RecoveryCleanTest, ::testing::ValuesIn(CleanWays), CleanWayName);

namespace {

// A copy left by an editor that ended, written as an editor writes it, dated age seconds ago.
void LeaveCopy(const std::string& name, const TSongPatterns& song, const std::string& toneLength,
               const std::string& songFile, int age, const TrackSounds& sounds = {}) {
    MakeRecoveryFolder(RecoveryFolder());
    const std::string path = RecoveryFolder() + "/" + name;
    const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-age);
    WriteRecoveryCopy(path, {song, toneLength, sounds},
                      {songFile, when.toString(Qt::ISODateWithMs).toStdString()});
    const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

bool Exists(const std::string& name) {
    return std::filesystem::exists(RecoveryFolder() + "/" + name);
}

TSongPatterns Tune(std::uint8_t first, int length) {
    TSongPatterns song = EmptySong();
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < length; ++i) {
            song[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>((first + i + t) % 41 + 1);
        }
    }
    return song;
}

} // namespace

TEST_F(RecoveryTest, StartOffersTheCopiesOfEndedEditorsNewestFirst) {
    const std::string own = Path("tune.snd").toStdString();
    LeaveCopy("a-newest.snd", Tune(1, 3), "300", "/songs/first.snd", 10);
    LeaveCopy("b-damaged.snd", Tune(2, 3), "300", "/songs/broken.snd", 20);
    testfiles::WriteBytes(RecoveryFolder() + "/b-damaged.snd",
                          "[Patterns]\r\npattern_0=\"512,1,x\"\r\n[Recovery]\r\nFile=\"/songs/"
                          "broken.snd\"\r\n");
    timespec damagedTime[2] = {{time(nullptr) - 20, 0}, {time(nullptr) - 20, 0}};
    utimensat(AT_FDCWD, (RecoveryFolder() + "/b-damaged.snd").c_str(), damagedTime, 0);
    LeaveCopy("c-new-song.snd", Tune(3, 2), "300", "", 30);
    TrackSounds sounds{};
    sounds[1].Waveform = tgTriangle;
    sounds[1].Envelope = true;
    LeaveCopy("d-recovered.snd", Tune(4, 5), "77", own, 40, sounds);
    LeaveCopy("e-oldest.snd", Tune(5, 1), "300", "", 50);
    // A copy of an editor that still runs: never offered, never touched.
    LeaveCopy("f-running.snd", Tune(6, 1), "300", "", 5);
    const auto running =
        platform::TFileLock::TryTake(LockPathOf(RecoveryFolder() + "/f-running.snd"));
    ASSERT_NE(running, nullptr);
    const std::string runningBytes = testfiles::ReadBytes(RecoveryFolder() + "/f-running.snd");

    {
        BoxAnswers answers({Press(QStringLiteral("Later"), {QStringLiteral("\"first.snd\"")}),
                            Press(QStringLiteral("OK"), {QStringLiteral("\"broken.snd\""),
                                                         QStringLiteral("b-damaged.snd")}),
                            Press(QStringLiteral("Discard"), {QStringLiteral("\"Untitled\"")}),

                            // Return recovers.
                            [](QWidget* dialog) {
                                auto* box = qobject_cast<QMessageBox*>(dialog);
                                ASSERT_NE(box, nullptr);
                                EXPECT_TRUE(box->text().contains(QStringLiteral("\"tune.snd\"")))
                                    << box->text().toStdString();
                                QTest::keyClick(box, Qt::Key_Return);
                            }});
        StartEditor(*FWindow, std::nullopt);
    }
    EXPECT_TRUE(Exists("a-newest.snd")) << "Later keeps it";
    EXPECT_FALSE(Held("a-newest.snd")) << "for the next start";
    EXPECT_TRUE(Exists("b-damaged.snd")) << "a damaged copy is kept";
    EXPECT_FALSE(Exists("c-new-song.snd")) << "Discard removes it";
    EXPECT_TRUE(Exists("e-oldest.snd")) << "not offered after a recovery, kept for later";
    EXPECT_EQ(testfiles::ReadBytes(RecoveryFolder() + "/f-running.snd"), runningBytes);

    // The recovered song is a change: the title says so, undo takes it back, and the copy stays
    // until the song has been saved.
    const TSongPatterns recovered = Tune(4, 5);
    EXPECT_EQ(SongPatterns, recovered);
    EXPECT_EQ(SongSounds, sounds) << "the tracks' sounds come back with the song";
    EXPECT_EQ(FForm->Edit1->text(), QStringLiteral("77"));
    EXPECT_EQ(Cell(1, 1), QString::fromStdString(StepText(recovered[0][0])));
    EXPECT_TRUE(FWindow->isWindowModified());
    EXPECT_EQ(FForm->Recovery->CopyPath(), RecoveryFolder() + "/d-recovered.snd");
    EXPECT_TRUE(Held("d-recovered.snd"));
    Undo();
    EXPECT_EQ(SongPatterns, EmptySong());
    EXPECT_EQ(SongSounds, TrackSounds{});
    QTest::qWait(3 * TSongRecovery::Delay);
    EXPECT_TRUE(Exists("d-recovered.snd")) << "undoing the recovery keeps the copy";
    TypeKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(SongPatterns, recovered);

    // A plain save writes the song's own file; then the copy goes.
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(testfiles::ReadBytes(own).rfind("[Patterns]\r\npattern_0=\"77,", 0), 0u);
    EXPECT_FALSE(FWindow->isWindowModified());
    EXPECT_TRUE(QTest::qWaitFor([] { return !Exists("d-recovered.snd"); }, 5000));
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

TEST_F(RecoveryTest, ALinkInTheFolderIsNamedNeverFollowedAndAnOddNameComesBackWhole) {
    // The song's own file: a line break in its name, deep enough that its path is over 2047
    // bytes, which a copy once cut.
    std::string own = FFolder.path().toStdString();
    for (int i = 0; own.size() < 2300; ++i) {
        own += "/" + std::string(200, static_cast<char>('a' + i));
    }
    std::filesystem::create_directories(own);
    own += "/two\nlines.snd";
    testfiles::WriteBytes(own, "[Patterns]\r\n");
    // A folder that others may read, a link planted as a copy, and the file it points to.
    MakeRecoveryFolder(RecoveryFolder());
    chmod(RecoveryFolder().c_str(), 0755);
    const std::string victim = Path("victim.snd").toStdString();
    const std::string victimBytes = "[Patterns]\r\npattern_0=\"1,1,255\"\r\n";
    testfiles::WriteBytes(victim, victimBytes);
    std::filesystem::create_symlink(victim, RecoveryFolder() + "/planted.snd");
    LeaveCopy("odd.snd", Tune(2, 4), "90", own, 10);
    {
        BoxAnswers answers({Press(QStringLiteral("OK"), {QStringLiteral("planted.snd")}),
                            Press(QStringLiteral("Recover"), {QStringLiteral("lines.snd")})});
        StartEditor(*FWindow, std::nullopt);
    }
    EXPECT_EQ(SongPatterns, Tune(2, 4));
    EXPECT_EQ(History().FileName(), own);
    EXPECT_TRUE(std::filesystem::is_symlink(RecoveryFolder() + "/planted.snd"));

    // A change writes the window's copy: private, in a folder made private again.
    ClickCell(1, 1);
    TypeKeys(QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(CopyIsSong());
    struct stat info {};
    ASSERT_EQ(stat(RecoveryFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(FForm->Recovery->CopyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // Save writes the song's own file, the odd name and all.
    TypeKeys(QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(testfiles::ReadBytes(own).rfind("[Patterns]\r\npattern_0=\"90,", 0), 0u);
    EXPECT_FALSE(FWindow->isWindowModified());
    EXPECT_EQ(testfiles::ReadBytes(victim), victimBytes);
    EXPECT_TRUE(std::filesystem::is_symlink(RecoveryFolder() + "/planted.snd"));
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// How an editor ends with unsaved work: killed outright, or its session or terminal ending.
struct EditorEnd {
    const char* Name;
    int Signal;
};

class RecoveryKillTest : public RecoveryTest, public ::testing::WithParamInterface<EditorEnd> {};

TEST_P(RecoveryKillTest, TheCopyOfAnEndedEditorComesBackAndARunningOneIsLeftAlone) {
    // An editor that asks whether to recover a copy holds it while it asks: a copy of a running
    // editor. (A damaged song no longer leaves unsaved work behind: its load changes nothing.)
    TSongPatterns tune = EmptySong();
    for (const auto& [t, steps] :
         {std::pair<int, std::vector<std::uint8_t>>{0, {1, 5, 8, 13}}, {1, {2, 4}}, {2, {20}}}) {
        std::copy(steps.begin(), steps.end(), tune[static_cast<std::size_t>(t)].begin());
    }
    const std::string theirs = "e-theirs.snd";
    LeaveCopy(theirs, tune, "300", "", 5);
    const pid_t editor = SpawnEditor({});
    ASSERT_GT(editor, 0);
    const bool written = QTest::qWaitFor([&] { return Held(theirs); }, 30000);
    if (!written) {
        kill(editor, SIGKILL);
    }
    ASSERT_TRUE(written) << "the editor never took the copy";
    EXPECT_TRUE(Held(theirs));

    // Two editors at once: this one's start offers nothing, and its own copy comes and goes
    // beside the other's.
    int boxes = 0;
    QTimer refuse;
    QObject::connect(&refuse, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->reject();
        }
    });
    refuse.start(20);
    StartEditor(*FWindow, std::nullopt);
    refuse.stop();
    EXPECT_EQ(boxes, 0) << "a running editor's copy was offered";
    const std::string theirBytes = testfiles::ReadBytes(RecoveryFolder() + "/" + theirs);
    ClickKey(FForm->Panel3);
    ASSERT_TRUE(CopyIsSong());
    EXPECT_EQ(Copies().size(), 2u);
    Undo();
    EXPECT_TRUE(QTest::qWaitFor([] { return Copies().size() == 1; }, 5000));
    EXPECT_EQ(Copies(), std::vector<std::string>{theirs});
    EXPECT_EQ(testfiles::ReadBytes(RecoveryFolder() + "/" + theirs), theirBytes);

    kill(editor, GetParam().Signal);
    int status = 0;
    ASSERT_EQ(waitpid(editor, &status, 0), editor);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().Signal)
        << "ended with status " << status;
    ASSERT_EQ(Copies(), std::vector<std::string>{theirs}) << "the copy must outlive its editor";
    EXPECT_FALSE(Held(theirs));

    // The next start offers it, and Recover brings every step it had back.
    const TSongPatterns expected = tune;
    const QString toneLength = QStringLiteral("300");
    FForm->Edit1->setText(QStringLiteral("1"));
    {
        BoxAnswers answers({Press(QStringLiteral("Recover"), {QStringLiteral("\"Untitled\"")})});
        StartEditor(*FWindow, std::nullopt);
    }
    EXPECT_EQ(SongPatterns, expected);
    EXPECT_EQ(Cell(1, 2), QStringLiteral("CIS"));
    EXPECT_EQ(FForm->Edit1->text(), toneLength);
    EXPECT_TRUE(FWindow->isWindowModified());
    Undo();
    EXPECT_EQ(SongPatterns, EmptySong()) << "the recovery is one step of undo";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

const EditorEnd EditorEnds[] = {
    {"Killed", SIGKILL},
    {"SessionEnded", SIGTERM},
    {"TerminalClosed", SIGHUP},
};

std::string EditorEndName(const ::testing::TestParamInfo<EditorEnd>& end) {
    return end.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Ends, RecoveryKillTest, ::testing::ValuesIn(EditorEnds), EditorEndName);
