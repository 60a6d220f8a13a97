// Runs the built qmv-tone as a separate program and checks what it writes, prints and returns.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ProgramTest.h"
#include "Tonegen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// The braces pick the iterator-range constructor, so the text is copied byte for byte, and two
// images can be compared with one ==. A mismatch anywhere, header included, then fails the test.
Bytes ReadBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

class QmvTone : public ProgramTest {
  protected:
    Outcome Tone(const std::vector<std::string>& args) { return Run(QMV_TONE_PATH, args); }

    // The image that qmv-tone writes for Args, or nothing when it fails.
    Bytes Written(std::vector<std::string> args) {
        // The counter gives each call a name of its own, tone-1.wav, tone-2.wav and so on, so a
        // run that writes nothing can't be mistaken for an earlier one that did.
        const std::string path = In("tone-" + std::to_string(++FFiles) + ".wav");
        args.insert(args.end(), {"-o", path});
        const Outcome result = Tone(args);
        // This has to be EXPECT: the ASSERT macros return without a value and so compile only in
        // functions that return void. After a failed run the method still goes on to read the
        // path.
        EXPECT_EQ(result.Status, 0) << result.Err;
        return ReadBytes(path);
    }

    int FFiles = 0;
};

// The image the component builds in this process for the same settings.
Bytes ComponentImage(const std::function<void(TToneGen&)>& configure, bool envelope = false) {
    // The generator lives only as long as this call. Its bytes are therefore copied into the
    // returned vector before it is destroyed.
    TToneGen tone(nullptr);
    configure(tone);
    // One of the two prepare calls has to come after the settings and before the buffer is read.
    // The envelope variant is the counterpart of --adsr on the command line.
    if (envelope) {
        tone.PrepareADSR();
    } else {
        tone.Prepare();
    }
    return {tone.GetDataBuffer(), tone.GetDataBuffer() + tone.GetDataSize()};
}

TEST_F(QmvTone, TheDefaultToneIsAHundredMillisecondsOfMono16BitAt96kHz) {
    const std::string path = In("t.wav");
    const Outcome result = Tone({"-o", path});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // 100 ms at 96000 Hz is 9600 frames of 2 bytes, 19200 in all. The other 76 bytes are the 44
    // before the samples and 32 more that later size checks also add.
    EXPECT_EQ(fs::file_size(path), 19276u);
    // The empty lambda leaves the component at its own defaults, so the program and the component
    // must agree on them without either being told.
    EXPECT_EQ(ReadBytes(path), ComponentImage([](TToneGen&) {}));

    // An independent reader guards against an error that the program and the component share,
    // which the comparison above can't show. Without the tool the test still passes on the checks
    // it could make.
    if (Available("sox")) {
        const Outcome info = Run("sox", {"--i", path});
        ASSERT_EQ(info.Status, 0) << info.Err;
        EXPECT_NE(info.Out.find("Channels       : 1"), std::string::npos) << info.Out;
        EXPECT_NE(info.Out.find("Sample Rate    : 96000"), std::string::npos) << info.Out;
        EXPECT_NE(info.Out.find("Precision      : 16-bit"), std::string::npos) << info.Out;
        EXPECT_NE(info.Out.find("00:00:00.10 = 9600 samples"), std::string::npos) << info.Out;
    } else {
        std::cout << "sox is not installed; its reading of the file is not checked\n";
    }
    if (Available("python3")) {
        const Outcome wave =
            Run("python3", {"-c",
                            "import sys, wave\n"
                            "w = wave.open(sys.argv[1])\n"
                            "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                            "w.getnframes(), len(w.readframes(w.getnframes())))",
                            path});
        ASSERT_EQ(wave.Status, 0) << wave.Err;
        // The last number is the length of what was actually read, 9600 frames of 2 bytes. It
        // shows that the header's frame count is backed by data and that the extra bytes at the
        // end don't count as sound.
        EXPECT_EQ(wave.Out, "1 2 96000 9600 19200\n");
    } else {
        std::cout << "python3 is not installed; its wave module's reading is not checked\n";
    }
}

TEST_F(QmvTone, FormatOptionsReachTheHeader) {
    if (!Available("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    // Frames are the rate times the duration, whatever the channels and width: 44100 Hz for 20 ms
    // gives 882. The last case repeats an option with another value, and the later one must win.
    const struct {
        std::vector<std::string> Args;
        std::string Expected; // channels, sample width, rate, frames
    } cases[] = {
        {{"--stereo"}, "2 2 96000 9600\n"},
        {{"--resolution", "8"}, "1 1 96000 9600\n"},
        {{"--quality", "lo", "--duration", "1000"}, "1 2 44100 44100\n"},
        {{"--stereo", "--resolution", "8", "--quality", "lo", "--duration", "20"},
         "2 1 44100 882\n"},
        {{"--resolution", "8", "--resolution", "16"}, "1 2 96000 9600\n"},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& arg : c.Args) {
            name += arg + " ";
        }
        // All cases write to the same path, which is why the exit status is asserted first: after
        // a failed run the reader would find the file of the case before.
        const std::string path = In("format.wav");
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"-o", path});
        ASSERT_EQ(Tone(args).Status, 0) << name;
        const Outcome wave =
            Run("python3", {"-c",
                            "import sys, wave\n"
                            "w = wave.open(sys.argv[1])\n"
                            "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                            "w.getnframes())",
                            path});
        EXPECT_EQ(wave.Out, c.Expected) << name << wave.Err;
    }
}

TEST_F(QmvTone, MalformedValuesAreUsageErrorsNamingTheOption) {
    // The numbers have to be whole and plain: trailing letters, a lone minus sign, a leading
    // space, a fraction or a hex prefix are refused rather than read up to the first odd
    // character.
    const struct {
        std::vector<std::string> Args;
        std::string Named;
    } cases[] = {
        {{"--frequency", "abc"}, "--frequency"},
        {{"--frequency", "12x"}, "--frequency"},
        {{"--frequency", ""}, "--frequency"},
        {{"--frequency", "-"}, "--frequency"},
        {{"--duration", "1.5"}, "--duration"},
        {{"--attack", " 5"}, "--attack"},
        {{"--left-volume", "0x10"}, "--left-volume"},
        {{"--waveform", "sin"}, "--waveform"},
        {{"--resolution", "12"}, "--resolution"},
        {{"--quality", "mid"}, "--quality"},
        {{"--multiplier", "yes"}, "--multiplier"},
        {{"--level", "9:10:sine:1"}, "--level"},
        {{"--level", "0:10:sine:1"}, "--level"},
        {{"--level", "1:10:sine"}, "--level"},
        {{"--level", "1:10:sine:1:2"}, "--level"},
        {{"--level", "1:x:sine:1"}, "--level"},
        {{"--level", "1:10:wobble:1"}, "--level"},
        {{"--level", "1:10:sine:abc"}, "--level"},
        {{"--level", "1:10:sine:inf"}, "--level"},
        {{"--note", "H"}, "--note"},
        {{"--note", "O4 A"}, "--note"},
        {{"--note", "N122"}, "--note"},
        {{"--level-note", "9:A"}, "--level-note"},
        {{"--level-note", "1:H"}, "--level-note"},
        {{"--level-note", "A"}, "--level-note"},
        {{"--attack"}, "--attack"},
        {{"--bogus"}, "--bogus"},
    };
    const std::string path = In("never.wav");
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-o", path};
        // The case goes after -o and its path. In front of them, the bare --attack would take "-o"
        // as its value, and a different error would be reported.
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const Outcome result = Tone(args);
        // Status 2 stands for a command line that can't be used. A request that is well formed but
        // can't be carried out ends with 1, as the tests of a failed export and of an impossible
        // tone expect.
        EXPECT_EQ(result.Status, 2) << c.Named << " " << result.Err;
        EXPECT_NE(result.Err.find(c.Named), std::string::npos) << result.Err;
        // The first line break must also be the last character. On empty text both sides would be
        // the largest size_t and compare equal, so the search for the option's name above is what
        // rules out silence.
        EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << "one line: " << result.Err;
        EXPECT_FALSE(fs::exists(path)) << c.Named;
    }
}

TEST_F(QmvTone, WithNothingToDoItSaysHowAndFails) {
    // A valid setting alone is not enough: the tone also needs somewhere to go, a file or the
    // sound output, and the message has to name both choices.
    const Outcome result = Tone({"--frequency", "880"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find("-o FILE"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("--play"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << result.Err;
}

TEST_F(QmvTone, AFailedExportSaysSo) {
    // The folder "missing" is never created here, so opening the file fails with the system's own
    // "No such file or directory", which the program has to pass on after the path.
    const Outcome result = Tone({"-o", In("missing/t.wav")});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err,
              "qmv-tone: cannot write '" + In("missing/t.wav") + "': No such file or directory\n");
}

TEST_F(QmvTone, OptionsFollowTheUsualConventions) {
    const Bytes expected = ComponentImage([](TToneGen& t) {
        t.SetFrequency(880);
        t.SetWaveform(tgSquare);
    });
    const struct {
        const char* Name;
        std::vector<std::string> Args;
    } spellings[] = {
        {"--opt value", {"--frequency", "880", "--waveform", "square", "-o", In("a.wav")}},
        {"--opt=value", {"--frequency=880", "--waveform=square", "--output=" + In("a.wav")}},
        {"abbreviations", {"--freq", "880", "--wave=square", "--out", In("a.wav")}},
        {"-oFILE", {"-o" + In("a.wav"), "--frequency", "880", "--waveform", "square"}},
        {"-- ends nothing it need not",
         {"--frequency", "880", "--waveform", "square", "-o", In("a.wav"), "--"}},
    };
    for (const auto& c : spellings) {
        // The spellings share one output file. Removing it first keeps a spelling that writes
        // nothing from passing on the image left by the one before.
        fs::remove(In("a.wav"));
        const Outcome result = Tone(c.Args);
        EXPECT_EQ(result.Status, 0) << c.Name << ": " << result.Err;
        EXPECT_EQ(ReadBytes(In("a.wav")), expected) << c.Name;
    }

    // "-o -" is standard output, and a file named "-" is written by its path.
    const Outcome toOutput = Tone({"--frequency", "880", "--waveform", "square", "-o", "-"});
    EXPECT_EQ(toOutput.Status, 0) << toOutput.Err;
    // The whole of standard output is compared, so a single progress message printed there would
    // spoil the image. Anything the program has to say in this mode must go to standard error.
    EXPECT_EQ(Bytes(toOutput.Out.begin(), toOutput.Out.end()), expected);
    EXPECT_FALSE(fs::exists(In("-")));

    const Outcome version = Tone({"--version"});
    EXPECT_EQ(version.Status, 0);
    // Adjacent string literals are joined when compiled, so QMV_VERSION must be defined as a
    // quoted literal and not as a bare number.
    EXPECT_EQ(version.Out, "qmv-tone " QMV_VERSION "\n");
}

TEST_F(QmvTone, CommandLineErrorsSayWhatIsWrongOnOneLine) {
    // The prefix --le fits three options, and all of them must be listed in this order. After "--"
    // even "-o" counts as a plain argument, so it is reported as unexpected and not as lacking a
    // value.
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"--le", "3"},
         "qmv-tone: option '--le' is ambiguous: --level, --level-note, --left-volume"},
        {{"--play=yes"}, "qmv-tone: option '--play' takes no value"},
        {{"--play", "tone.wav"},
         "qmv-tone: unexpected argument 'tone.wav' (qmv-tone takes options only)"},
        {{"--play", "--", "-o"},
         "qmv-tone: unexpected argument '-o' (qmv-tone takes options only)"},
        {{"-x"}, "qmv-tone: unknown option '-x'"},
        {{"-o"}, "qmv-tone: option '-o' needs a value"},
        {{"--output"}, "qmv-tone: option '--output' needs a value"},
    };
    for (const auto& c : cases) {
        const Outcome result = Tone(c.Args);
        EXPECT_EQ(result.Status, 2) << c.Message;
        // The whole text is compared, so the hint and the single line break at the end are part of
        // what these messages promise. A changed wording has to be changed here too.
        EXPECT_EQ(result.Err, c.Message + " (see --help)\n");
    }
}

TEST_F(QmvTone, AToneThatCannotBeBuiltFails) {
    // A triangle level of 30000 Hz at 44100 Hz has a half period of 0 samples.
    const Outcome result = Tone({"--quality", "lo", "--multiplier", "off", "--level",
                                 "1:50:triangle:30000", "-o", In("t.wav")});
    // One period is 44100 / 30000 = 1.47 samples, and half of that, 0.735, is cut to 0. The
    // options themselves are well formed, so the status is 1 and not the 2 of a usage error.
    EXPECT_EQ(result.Status, 1);
    EXPECT_FALSE(result.Err.empty());
}

TEST_F(QmvTone, HelpListsEveryOption) {
    const Outcome result = Tone({"--help"});
    EXPECT_EQ(result.Status, 0);
    // Besides the options the list holds the number ranges and the word "clamped", so the help
    // must also tell what happens to a value outside them.
    for (const char* option : {"-o",           "--play",        "--loop",
                               "--frequency",  "--duration",    "--waveform",
                               "--resolution", "--quality",     "--stereo",
                               "--adsr",       "--attack",      "--hold",
                               "--decay",      "--sustain",     "--release",
                               "--level",      "--multiplier",  "--note",
                               "--level-note", "--left-volume", "--right-volume",
                               "20..20000",    "10..32767",     "0..100",
                               "clamped"}) {
        EXPECT_NE(result.Out.find(option), std::string::npos) << option;
    }
}

TEST_F(QmvTone, OutOfRangeNumbersAreClampedNotWrapped) {
    // Each pair is two command lines that must write the same image, one with a number out of
    // range and one with the limit it should end at. The 23-digit values don't fit in 64 bits
    // either, so an overflow while parsing has to end at the limit on the side of its sign.
    const struct {
        std::vector<std::string> Given;
        std::vector<std::string> Same;
    } cases[] = {
        {{"--frequency", "5"}, {"--frequency", "20"}},
        {{"--frequency", "-3"}, {"--frequency", "20"}},
        {{"--frequency", "30000"}, {"--frequency", "20000"}},
        // 65556 would wrap to 20 in 16 bits.
        {{"--frequency", "65556"}, {"--frequency", "20000"}},
        {{"--frequency", "99999999999999999999999"}, {"--frequency", "20000"}},
        {{"--frequency", "-99999999999999999999999"}, {"--frequency", "20"}},
        {{"--duration", "1"}, {"--duration", "10"}},
        {{"--duration", "-70000"}, {"--duration", "10"}},
        {{"--adsr", "--attack", "500"}, {"--adsr", "--attack", "100"}},
        {{"--adsr", "--sustain", "-1"}, {"--adsr", "--sustain", "0"}},
        {{"--adsr", "--release", "65636"}, {"--adsr", "--release", "100"}},
        {{"--level", "1:150:square:2"}, {"--level", "1:100:square:2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(c.Given), Written(c.Same)) << c.Given[c.Given.size() - 1];
    }
    // 40000 ms is cut to 32767. One millisecond takes 96 frames of 2 bytes, 192 bytes, so the file
    // has 6291264 bytes of samples and 76 others, 6291340 in all.
    EXPECT_EQ(Written({"--duration", "40000"}).size(), 44u + 192u * 32767u + 32u);
}

TEST_F(QmvTone, LevelsAndNotesShapeTheWrittenTone) {
    const Bytes plain = Written({});
    const Bytes level = Written({"--level", "3:40:square:1.5"});
    // This shows that the level changes the sound at all. Without it, the comparison below would
    // also hold if the program and the component both ignored the level.
    EXPECT_NE(level, plain);
    // The option and the call order their values differently: in 3:40:square:1.5 the 40 comes
    // second and the 1.5 last, while the call takes 1.5 before 40 and the waveform at the end.
    EXPECT_EQ(level, ComponentImage(
                         [](TToneGen& t) { t.SetAMParameter(tgAMLevel3, 1.5f, 40, tgSquare); }));
    EXPECT_EQ(Written({"--multiplier", "off", "--level", "8:25:sawtooth:1234.9"}),
              ComponentImage([](TToneGen& t) {
                  // With the multiplier off, 1234.9 is taken as a frequency rather than as a
                  // factor of the main one. The fraction must survive the parsing for the images
                  // to match.
                  t.SetAMMultiplier(tgFalse);
                  t.SetAMParameter(tgAMLevel8, 1234.9f, 25, tgSawtooth);
              }));

    EXPECT_EQ(Written({"--note", "O5A"}), Written({"--frequency", "880"}));
    // An octave here runs on upwards past A, so the C after O5A is the one three semitones above
    // 880 Hz: 880 * 2^(3/12) is 1046.5, rounded to 1047.
    EXPECT_EQ(Written({"--note", "O5A", "--note", "C"}), Written({"--frequency", "1047"}))
        << "a note name continues in the octave of the one before";
    EXPECT_EQ(Written({"--note", "A", "--frequency", "1000"}), Written({"--frequency", "1000"}))
        << "options apply in the order given";
    EXPECT_EQ(Written({"--frequency", "1000", "--note", "A"}), plain);

    // The level note replaces only the last field of the level; 30 and sine stay. The multiplier
    // is on, so the note becomes a factor of the main tone: 880 / 440 = 2.
    EXPECT_EQ(Written({"--level", "2:30:sine:1", "--level-note", "2:O5A"}),
              ComponentImage([](TToneGen& t) { t.SetAMParameter(tgAMLevel2, 2.0f, 30, tgSine); }));
    // Noise built in two separate processes must match byte for byte, so the generator has to
    // start from the same state in each. Seeding it from the time would break this test.
    EXPECT_EQ(Written({"--waveform", "noise", "--adsr"}),
              ComponentImage([](TToneGen& t) { t.SetWaveform(tgNoise); }, true));
}

TEST_F(QmvTone, PlayWaitsForTheToneAndCanAlsoWrite) {
    const std::string path = In("played.wav");
    const Clock::time_point begin = Clock::now();
    const Outcome result = Tone({"--duration", "300", "--play", "-o", path});
    const auto elapsed = Clock::now() - begin;
    EXPECT_EQ(result.Status, 0) << result.Err;
    // Only a lower bound is checked, since starting the process and opening the device take time
    // of their own. The 100 ms below the tone's length leave room for an output that finishes
    // slightly early.
    EXPECT_GE(elapsed, std::chrono::milliseconds(200));
    EXPECT_EQ(fs::file_size(path), 44u + 192u * 300u + 32u);
}

TEST_F(QmvTone, TheSoundOutputSpeaksInTheProgramsName) {
    // A driver that does not exist leaves the output silent, which it says once, as qmv-tone.
    const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const Outcome result = Tone({"--duration", "50", "--play"});
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    // Having no sound device is reported but is not a failure, so a script that plays a tone still
    // runs on a machine without one.
    EXPECT_EQ(result.Status, 0) << result.Err;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The reason inside the parentheses comes from the system and is left open.
    EXPECT_EQ(result.Err.rfind("qmv-tone: no audio device (", 0), 0u) << result.Err;
    EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << result.Err;
}

// Linux lists the signals a process has handlers for as a hexadecimal mask after "SigCgt:", with
// signal n at bit n - 1. SIGINT, 2, is 0x2 and SIGTERM, 15, is 0x4000. If the line can't be found,
// for example because the process is gone, the answer is false.
bool CatchesSignal(pid_t child, int signal) {
    std::istringstream status(ReadText("/proc/" + std::to_string(child) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            // The label is 7 characters long, and stoull skips the tab after it.
            const std::uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1) & 1u) != 0;
        }
    }
    return false;
}

TEST_F(QmvTone, ALoopedPlayRunsUntilInterrupted) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t child = Start(QMV_TONE_PATH, {"--duration", "40", "--loop", "--play"});
        // A pid of 0 or -1 must not get as far as kill, where it would stand for the test's own
        // process group or for every process it may signal.
        ASSERT_GT(child, 0);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        // A signal sent before the program has installed its handler would simply end it, and the
        // status would not be 0. The deadline keeps the test from hanging if the handler never
        // appears.
        while (!CatchesSignal(child, signal) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // 300 ms is more than seven rounds of the 40 ms tone, so a program that plays it once and
        // leaves would have ended by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs. It then leaves the child
        // uncollected, so Finish can still fetch its exit status after the signal.
        EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "still looping after 300 ms";
        ::kill(child, signal);
        const Outcome result = Finish(child);
        EXPECT_EQ(result.Status, 0) << strsignal(signal) << ": " << result.Err;
    }
}

} // namespace
