// MIDI input through the real window (offscreen) and a private JACK server with the dummy
// driver: keyboards of the test's own (JACK clients with a MIDI output port) play notes, the
// editor connects them by itself and enters the notes, which are heard through SDL's disk driver.

// First: it declares environ, which EditorProgram.h declares again.
#include <unistd.h>

#include "EditorProgram.h"
#include "EditorTestSupport.h"
#include "HeardNotes.h"
#include "JackServer.h"
#include "MidiKeys.h"
#include "RawSamples.h"
#include "RecoveryCopy.h"
#include "SongHistory.h"
#include "SoundOutputProbe.h"
#include "TempFolder.h"

#include <QMessageBox>
#include <QSettings>
#include <sys/wait.h>

#include <alsa/asoundlib.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

const char* const KeyboardName = "Test Keyboard";

void ForgetMidiChoice() {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qmv-editor"),
              QStringLiteral("qmv-editor"))
        .remove(QStringLiteral("MidiInput"));
}

QStringList MenuEntries(const MainWindow& window) {
    QStringList entries;
    for (const QAction* action : window.MidiInputMenu()->actions()) {
        if (!action->isSeparator()) {
            entries << action->text()
                           .replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                           .remove(QLatin1Char('&'))
                           .replace(QStringLiteral("\x01"), QStringLiteral("&"));
        }
    }
    return entries;
}

QAction* MenuEntry(const MainWindow& window, const QString& text) {
    for (QAction* action : window.MidiInputMenu()->actions()) {
        if (action->text().remove(QLatin1Char('&')) == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class MidiInputTest : public EditorTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FServer.Start()) << "jackd -r -d dummy did not start";
        ForgetMidiChoice();
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (FFolder.Path() + "/played.raw").c_str(), 1);
        EditorTest::SetUp();
        ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->MidiInput()->JackOpen(); }, 5000));
    }
    void TearDown() override {
        EditorTest::TearDown();
        platform::CloseSoundOutput();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_STATE_HOME", FStateHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", FConfigHome.c_str(), 1);
    }

    // The test program's own, put back after a test that gave the editor program others.
    const std::string FStateHome = std::getenv("XDG_STATE_HOME");
    const std::string FConfigHome = std::getenv("XDG_CONFIG_HOME");

    // A keyboard started now, once the editor has connected it.
    std::unique_ptr<TJackKeyboard> ConnectedKeyboard(const std::string& name = KeyboardName) {
        auto keyboard = std::make_unique<TJackKeyboard>(name);
        EXPECT_TRUE(keyboard->IsOpen()) << "jack_client_open: status " << std::hex
                                        << keyboard->OpenStatus() << " on " << FServer.Name();
        EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard->Connections() > 0; }, 3000))
            << name << " connected";
        return keyboard;
    }

    // Plays key (pressed and let go in one cycle) and waits until the edit point has moved.
    bool Tap(TJackKeyboard& keyboard, int key) {
        const std::uint8_t at = EditPoint;
        keyboard.NoteOn(key);
        keyboard.NoteOff(key);
        return QTest::qWaitFor([&] { return EditPoint != at; }, 3000);
    }

    // Every sample the device was given since it opened (closing it flushes the file).
    std::vector<std::int16_t> Played() {
        platform::CloseSoundOutput();
        return testfiles::ReadRawSamples(FFolder.Path() + "/played.raw");
    }

    TJackServer FServer;
    TempFolder FFolder;
};

TEST_F(MidiInputTest, ASourceStartedLaterIsConnectedAndItsNotesAreEnteredAndHeard) {
    EXPECT_EQ(MenuEntries(*FWindow), (QStringList{"All Inputs", "None"}));
    EXPECT_TRUE(MenuEntry(*FWindow, "All Inputs")->isChecked()) << "the default";

    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<TJackKeyboard> keyboard = ConnectedKeyboard();
    EXPECT_LT(clock.elapsed(), 2000) << "connected within two seconds";
    EXPECT_TRUE(QTest::qWaitFor([&] { return MenuEntries(*FWindow).size() == 3; }, 2000));
    EXPECT_EQ(MenuEntries(*FWindow), (QStringList{"All Inputs", "None", "Test Keyboard:keys"}));

    // c e g c', played faster than their 100 ms: all entered, all heard, in order.
    const std::vector<int> keys{72, 76, 79, 84};
    for (int key : keys) {
        keyboard->NoteOn(key);
        QTest::qWait(40);
        keyboard->NoteOff(key);
        QTest::qWait(20);
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return EditPoint == 4; }, 3000));
    EXPECT_EQ(SongPatterns[0][0], 13);
    EXPECT_EQ(SongPatterns[0][1], 17);
    EXPECT_EQ(SongPatterns[0][2], 20);
    EXPECT_EQ(SongPatterns[0][3], 25);
    EXPECT_EQ(Cell(1, 1), "c");
    EXPECT_EQ(FForm->History->Stack().count(), 4) << "a step of undo each";
    EXPECT_TRUE(FWindow->isWindowModified()) << "the title's mark";
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
    QTest::qWait(300);
    EXPECT_EQ(HeardNotes(Played()), (std::vector<int>{13, 17, 20, 25}));
}

TEST_F(MidiInputTest, KeysOutsideTheKeyboardMoveByOctavesOnAnyChannel) {
    const std::unique_ptr<TJackKeyboard> keyboard = ConnectedKeyboard();
    // (MIDI key, channel, the note index entered)
    const std::vector<std::tuple<int, int, int>> cases = {
        {60, 0, 1},   {100, 3, 41}, {59, 15, 12}, {0, 1, 1},    {127, 9, 32},
        {101, 2, 30}, {48, 0, 1},   {47, 0, 12},  {112, 0, 41}, {113, 0, 30},
    };
    for (const auto& [key, channel, note] : cases) {
        const std::uint8_t at = EditPoint;
        keyboard->NoteOn(key, 90, channel);
        keyboard->NoteOff(key, channel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return EditPoint != at; }, 3000)) << "key " << key;
        EXPECT_EQ(SongPatterns[0][at], note) << "key " << key;
    }
}

TEST_F(MidiInputTest, VelocityZeroIsANoteOffAndEntersNothing) {
    const std::unique_ptr<TJackKeyboard> keyboard = ConnectedKeyboard();
    keyboard->Send({0x90, 64, 0});
    keyboard->Send({0x9A, 65, 0});
    QTest::qWait(300);
    EXPECT_EQ(EditPoint, 0);
    EXPECT_EQ(SongPatterns[0][0], EndMark);
    // A note-on with velocity 0 lets a held key go: the next key is no chord note.
    keyboard->NoteOn(62);
    ASSERT_TRUE(QTest::qWaitFor([] { return EditPoint == 1; }, 3000));
    keyboard->Send({0x90, 62, 0});
    keyboard->NoteOn(64);
    ASSERT_TRUE(QTest::qWaitFor([] { return EditPoint == 2; }, 3000));
    EXPECT_EQ(SongPatterns[0][1], 5);
    EXPECT_EQ(SongPatterns[1][0], RestStep) << "not joined to the first";
}

TEST_F(MidiInputTest, AChordFillsTheTracksBelowAndIsOneStepOfUndo) {
    const std::unique_ptr<TJackKeyboard> keyboard = ConnectedKeyboard();
    FForm->RadioGroup1->SetItemIndex(1); // Rear
    EditPoint = 5;
    keyboard->NoteOn(60);
    keyboard->NoteOn(64);
    keyboard->NoteOn(67);
    ASSERT_TRUE(QTest::qWaitFor([] { return SongPatterns[3][5] == 8; }, 3000));
    EXPECT_EQ(SongPatterns[1][5], 1);
    EXPECT_EQ(SongPatterns[2][5], 5);
    EXPECT_EQ(SongPatterns[0][5], RestStep) << "the track above gets a rest, as for any note";
    EXPECT_EQ(EditPoint, 6) << "the chord moves the edit point once";
    EXPECT_EQ(FForm->History->Stack().count(), 1);
    EXPECT_EQ(FForm->History->Stack().undoText(), "Chord");

    // A fourth and a fifth key: no track left; said once.
    QLabel* notice = FWindow->EditMessages();
    keyboard->NoteOn(71);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 3000));
    EXPECT_TRUE(notice->text().contains("not entered")) << notice->text().toStdString();
    notice->setVisible(false);
    keyboard->NoteOn(72);
    QTest::qWait(300);
    EXPECT_FALSE(notice->isVisible()) << "once a chord";
    EXPECT_EQ(FForm->History->Stack().count(), 1);
    EXPECT_EQ(EditPoint, 6);

    FForm->History->Stack().undo();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(SongPatterns[static_cast<std::size_t>(t)][5], EndMark) << "track " << t;
    }
    EXPECT_EQ(EditPoint, 5);

    // Every key let go: the next key starts a chord of its own.
    for (int key : {60, 64, 67, 71, 72}) {
        keyboard->NoteOff(key);
    }
    ASSERT_TRUE(Tap(*keyboard, 62));
    EXPECT_EQ(SongPatterns[1][5], 3);
    EXPECT_EQ(SongPatterns[2][5], RestStep);
}

TEST_F(MidiInputTest, ThePedalEntersARestAndNotesWorkWithTheFocusInTheNumberBoxes) {
    const std::unique_ptr<TJackKeyboard> keyboard = ConnectedKeyboard();
    FForm->Edit1->setFocus();
    const QString toneLength = FForm->Edit1->text();
    keyboard->Control(64, 127);
    ASSERT_TRUE(QTest::qWaitFor([] { return EditPoint == 1; }, 3000));
    EXPECT_EQ(SongPatterns[0][0], RestStep);
    EXPECT_EQ(FForm->History->Stack().undoText(), "Pause");
    keyboard->Control(64, 100); // still down
    keyboard->Control(7, 127);  // another controller
    QTest::qWait(300);
    EXPECT_EQ(EditPoint, 1);
    keyboard->Control(64, 0);
    keyboard->Control(64, 64);
    ASSERT_TRUE(QTest::qWaitFor([] { return EditPoint == 2; }, 3000));

    FForm->CSpinEdit1->setFocus();
    ASSERT_TRUE(Tap(*keyboard, 65));
    EXPECT_EQ(SongPatterns[0][2], 6);
    EXPECT_EQ(FForm->Edit1->text(), toneLength);
    EXPECT_EQ(FForm->CSpinEdit1->Value(), 1);
}

TEST_F(MidiInputTest, AChosenSourceIsKeptByNameAndTakenUpWheneverItComesBack) {
    auto chosen = ConnectedKeyboard("Keyboard A");
    const std::unique_ptr<TJackKeyboard> other = ConnectedKeyboard("Keyboard B");
    ASSERT_TRUE(QTest::qWaitFor([&] { return MenuEntries(*FWindow).size() == 4; }, 2000));
    QAction* entry = MenuEntry(*FWindow, "Keyboard A:keys");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return other->Connections() == 0; }, 2000));
    EXPECT_EQ(chosen->Connections(), 1);
    EXPECT_TRUE(MenuEntry(*FWindow, "Keyboard A:keys")->isChecked());

    // Gone: still listed as the choice, nothing said.
    chosen.reset();
    QTest::qWait(1500);
    EXPECT_TRUE(MenuEntries(*FWindow).contains("Keyboard A:keys"));
    EXPECT_TRUE(FErrors.isEmpty());

    // Back under the same name: connected again; the other source still not.
    chosen = ConnectedKeyboard("Keyboard A");
    ASSERT_TRUE(Tap(*chosen, 60));
    other->NoteOn(62);
    other->NoteOff(62);
    QTest::qWait(300);
    EXPECT_EQ(EditPoint, 1) << "the source not chosen enters nothing";

    // The next start keeps the choice.
    FWindow.reset();
    FWindow = std::make_unique<MainWindow>();
    FForm = FWindow->Form();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen->Connections() == 1; }, 3000));
    QTest::qWait(500);
    EXPECT_EQ(other->Connections(), 0);
    EXPECT_TRUE(MenuEntry(*FWindow, "Keyboard A:keys")->isChecked());

    MenuEntry(*FWindow, "None")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen->Connections() == 0; }, 2000));
}

TEST_F(MidiInputTest, TheServerKilledAndStartedAgainIsTakenUp) {
    auto keyboard = ConnectedKeyboard();
    ASSERT_TRUE(Tap(*keyboard, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return MenuEntries(*FWindow).size() == 3; }, 2000));

    keyboard.reset();
    FServer.Kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow->MidiInput()->JackOpen(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return MenuEntries(*FWindow).size() == 2; }, 3000))
        << "the menu lists what is left";
    EXPECT_TRUE(FWindow->isVisible());
    EXPECT_TRUE(FErrors.isEmpty());

    ASSERT_TRUE(FServer.Start());
    EXPECT_TRUE(QTest::qWaitFor([&] { return FWindow->MidiInput()->JackOpen(); }, 5000))
        << "taken up within a few seconds";
    keyboard = ConnectedKeyboard();
    ASSERT_TRUE(Tap(*keyboard, 62));
    EXPECT_EQ(SongPatterns[0][1], 3);
}

TEST_F(MidiInputTest, GarbageIsIgnored) {
    const std::unique_ptr<TJackKeyboard> keyboard = ConnectedKeyboard();
    std::mt19937 random(7);
    // Long SysEx, a truncated note, running status with no status, lone real-time bytes.
    std::vector<std::uint8_t> sysex(3000, 0x55);
    sysex.front() = 0xF0;
    keyboard->Send(sysex);
    keyboard->Send({0x90, 60});
    keyboard->Send({61, 100, 62});
    keyboard->Send({0xFF, 0xF8, 0xFA});
    for (int k = 0; k < 400; ++k) {
        std::vector<std::uint8_t> packet(random() % 8);
        for (std::uint8_t& byte : packet) {
            byte = static_cast<std::uint8_t>(random());
        }
        keyboard->Send(packet);
        if (k % 50 == 0) {
            QTest::qWait(5);
        }
    }
    QTest::qWait(500);
    // Whatever the noise held down is let go; then a key enters at the edit point.
    for (int channel = 0; channel < 16; ++channel) {
        for (int key = 0; key < 128; ++key) {
            keyboard->Send(
                {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
        }
    }
    QTest::qWait(300);
    FForm->CSpinEdit1->SetValue(1);
    const std::uint8_t at = EditPoint;
    ASSERT_TRUE(Tap(*keyboard, 64));
    EXPECT_EQ(SongPatterns[static_cast<std::size_t>(FForm->RadioGroup1->ItemIndex())][at], 5);
    EXPECT_TRUE(FWindow->isVisible());
}

// A note played while the song plays is entered, sounds over the song, and the song goes on.
TEST_F(MidiInputTest, ANoteWhileTheSongPlaysIsEnteredAndTheSongGoesOn) {
    const std::unique_ptr<TJackKeyboard> keyboard = ConnectedKeyboard();
    for (std::size_t i = 0; i < 20; ++i) {
        SongPatterns[1][i] = 10;
    }
    FForm->PlaySongClick(nullptr);
    ASSERT_TRUE(FForm->SongPlayer1->IsPlaying());
    const std::uint64_t song = FForm->SongPlayer1->StreamSerial();
    EditPoint = 30;
    ASSERT_TRUE(Tap(*keyboard, 64));
    EXPECT_EQ(SongPatterns[0][30], 5);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return FForm->SongPlayer1->IsPlaying() && FForm->SongPlayer1->StreamSerial() != song &&
                   platform::LastPlaySerial() == FForm->SongPlayer1->StreamSerial();
        },
        2000))
        << "the song goes on in a stream of its own once the note has sounded";
}

// The real program, notes played into it at 12 a second, then killed with SIGKILL: its recovery
// copy holds every note but those of the last second.
TEST_F(MidiInputTest, AKilledEditorLosesAtMostTheLastSecond) {
    // The program alone takes the notes.
    FWindow.reset();
    FForm = nullptr;
    const std::unique_ptr<TJackKeyboard> keyboard = std::make_unique<TJackKeyboard>(KeyboardName);
    const std::string state = FFolder.Path() + "/state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FFolder.Path() + "/config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const pid_t pid = SpawnEditor({});
    ASSERT_GT(pid, 0);
    const bool connected = QTest::qWaitFor([&] { return keyboard->Connections() > 0; }, 10000);
    std::vector<int> keys;
    std::vector<qint64> playedAt;
    QElapsedTimer clock;
    clock.start();
    if (connected) {
        for (int k = 0; k < 30; ++k) {
            const int key = 60 + (k * 5) % 41;
            keys.push_back(key);
            playedAt.push_back(clock.elapsed());
            keyboard->NoteOn(key);
            keyboard->NoteOff(key);
            QTest::qWait(1000 / 12);
        }
    }
    kill(pid, SIGKILL);
    const qint64 killedAt = clock.elapsed();
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(connected) << "the editor connected the keyboard";

    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(state + "/qmv-editor/recovery")) {
        if (entry.path().extension() == ".snd") {
            copies.push_back(entry.path());
        }
    }
    ASSERT_EQ(copies.size(), 1u);
    const TRecoveredSong copy = ReadRecoveryCopy(copies.front().string());
    int kept = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (playedAt[k] >= killedAt - 1000) {
            break;
        }
        EXPECT_EQ(copy.Value.Tracks[0][k], keys[k] - 59) << "note " << k;
        ++kept;
    }
    EXPECT_GE(kept, 18);
}

// The ALSA sequencer: a source client of the test's own, connected by itself.
TEST_F(MidiInputTest, AnAlsaSequencerSourceIsConnectedAndPlays) {
    if (access("/dev/snd/seq", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this machine: the ALSA path is "
                        "not tested here";
    }
    snd_seq_t* seq = nullptr;
    ASSERT_GE(snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
    snd_seq_set_client_name(seq, KeyboardName);
    const int port =
        snd_seq_create_simple_port(seq, "keys", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(port, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return MenuEntries(*FWindow).contains(QStringLiteral("Test Keyboard:keys")); },
        3000));
    QTest::qWait(500);
    for (const bool on : {true, false}) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_source(&event, port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        if (on) {
            snd_seq_ev_set_noteon(&event, 0, 67, 100);
        } else {
            snd_seq_ev_set_noteoff(&event, 0, 67, 0);
        }
        snd_seq_event_output_direct(seq, &event);
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return EditPoint == 1; }, 3000));
    EXPECT_EQ(SongPatterns[0][0], 8);
    snd_seq_close(seq);
}

// A machine without a sequencer device and without a JACK server: the editor starts as ever.
class NoMidiSystemTest : public EditorTest {
  protected:
    void SetUp() override {
        setenv("JACK_DEFAULT_SERVER", "qmv-test-no-such-server", 1);
        ForgetMidiChoice();
        EditorTest::SetUp();
    }
    TempFolder FFolder;
};

TEST_F(NoMidiSystemTest, TheEditorStartsAsEverAndSaysNothing) {
    QTest::qWait(1500); // a look or two for a server
    EXPECT_FALSE(FWindow->MidiInput()->JackOpen());
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_FALSE(FWindow->MidiInput()->AlsaOpen());
    }
    EXPECT_EQ(MenuEntries(*FWindow), (QStringList{"All Inputs", "None"}));
    EXPECT_TRUE(FErrors.isEmpty());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(widget->isVisible() && qobject_cast<QMessageBox*>(widget) != nullptr);
    }
    TypeKeys(QKeySequence(Qt::Key_Z));
    EXPECT_EQ(SongPatterns[0][0], 1) << "typed notes as ever";
}

// The real program on such a machine: nothing on standard error about MIDI, no server started.
TEST_F(NoMidiSystemTest, TheProgramWritesNothingOfMidiAndStartsNoServer) {
    const std::string errors = FFolder.Path() + "/stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = SpawnEditor({}, &files);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_GT(pid, 0);
    QTest::qWait(2500);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "still running";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    std::ifstream in(errors);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        // Every JACK client on the machine shares libjack's metadata database in /dev/shm; a
        // server of another test starting or ending at that moment can make libdb say that one
        // of its files went away. That line is the neighbours', not the editor's.
        if (line.find("/dev/shm/jack_db-") == std::string::npos) {
            text += line + "\n";
        }
    }
    for (const char* word : {"jack", "JACK", "ALSA", "seq", "MIDI", "midi"}) {
        EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
    }
    jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr);
    EXPECT_EQ(probe, nullptr) << "no server was started";
    if (probe != nullptr) {
        jack_client_close(probe);
    }
}
