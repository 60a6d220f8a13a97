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

// Widening through iterators keeps every char as one byte, so images can be compared exactly, NUL
// bytes included.
Bytes ReadBytes(const std::string& Path) {
    const std::string Text = ReadText(Path);
    return {Text.begin(), Text.end()};
}

// GoogleTest builds a new fixture object for each test, so Files starts from zero in each one.
// Run, In and Available are not declared here and come from ProgramTest.
class QmvTone : public ProgramTest {
  protected:
    Outcome Tone(const std::vector<std::string>& Args) { return Run(QMV_TONE_PATH, Args); }

    // The image that qmv-tone writes for Args, or nothing when it fails.
    Bytes Written(std::vector<std::string> Args) {
        // The counter gives each call its own path, because a test often compares two calls in one
        // expression and neither may read the file of the other. The first call writes tone-1.wav,
        // the second tone-2.wav.
        const std::string Path = In("tone-" + std::to_string(++Files) + ".wav");
        // Args is a copy, so adding the output option here leaves the caller's list as it was.
        Args.insert(Args.end(), {"-o", Path});
        const Outcome Result = Tone(Args);
        // This has to be an EXPECT, since the ASSERT macros return without a value and do not
        // compile in a function that returns Bytes. If two compared calls both failed and gave
        // equal results, the test would still fail here.
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        return ReadBytes(Path);
    }

    int Files = 0;
};

// The image the component builds in this process for the same settings.
Bytes ComponentImage(const std::function<void(TToneGen&)>& Configure, bool Envelope = false) {
    // A new component for each image means that no setting carries over from an earlier
    // comparison.
    TToneGen Tone(nullptr);
    // Settings go in before either Prepare call, which builds the buffer from them.
    Configure(Tone);
    if (Envelope) {
        Tone.PrepareADSR();
    } else {
        Tone.Prepare();
    }
    // The bytes are copied into the result before Tone is destroyed, so the returned image does
    // not point into the component's buffer.
    return {Tone.GetDataBuffer(), Tone.GetDataBuffer() + Tone.GetDataSize()};
}

// Pins the default format three ways: by size and bytes against the component, by sox and by
// Python's wave module. The outside readers matter because a header mistake shared by program and
// component would pass the byte comparison.
TEST_F(QmvTone, TheDefaultToneIsAHundredMillisecondsOfMono16BitAt96kHz) {
    const std::string Path = In("t.wav");
    const Outcome Result = Tone({"-o", Path});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
    // 100 ms at 96000 Hz is 9600 frames of two bytes, or 19200 bytes; with the 44 and 32 bytes
    // around them that the clamping test also counts, the file has 19276.
    EXPECT_EQ(fs::file_size(Path), 19276u);
    EXPECT_EQ(ReadBytes(Path), ComponentImage([](TToneGen&) {}));

    // A missing tool only prints a note instead of skipping the test, so that the checks after it
    // still run.
    if (Available("sox")) {
        const Outcome Info = Run("sox", {"--i", Path});
        ASSERT_EQ(Info.Status, 0) << Info.Err;
        // The searched strings include the column padding that sox prints, so they must match its
        // layout to the space.
        EXPECT_NE(Info.Out.find("Channels       : 1"), std::string::npos) << Info.Out;
        EXPECT_NE(Info.Out.find("Sample Rate    : 96000"), std::string::npos) << Info.Out;
        EXPECT_NE(Info.Out.find("Precision      : 16-bit"), std::string::npos) << Info.Out;
        EXPECT_NE(Info.Out.find("00:00:00.10 = 9600 samples"), std::string::npos) << Info.Out;
    } else {
        std::cout << "sox is not installed; its reading of the file is not checked\n";
    }
    if (Available("python3")) {
        const Outcome Wave =
            Run("python3", {"-c",
                            "import sys, wave\n"
                            "w = wave.open(sys.argv[1])\n"
                            "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                            "w.getnframes(), len(w.readframes(w.getnframes())))",
                            Path});
        ASSERT_EQ(Wave.Status, 0) << Wave.Err;
        // The last number is the length of the data actually read, 9600 * 1 * 2 = 19200. The
        // remaining 76 bytes of the file therefore lie outside the data chunk.
        EXPECT_EQ(Wave.Out, "1 2 96000 9600 19200\n");
    } else {
        std::cout << "python3 is not installed; its wave module's reading is not checked\n";
    }
}

// Frames follow from rate and duration: 1000 ms at 44100 Hz gives 44100 and 20 ms gives 882. The
// last case repeats an option and expects the later value to win.
TEST_F(QmvTone, FormatOptionsReachTheHeader) {
    if (!Available("python3")) {
        // Without Python nothing here can be checked, so the whole test is skipped.
        GTEST_SKIP() << "python3 is not installed";
    }
    const struct {
        std::vector<std::string> Args;
        std::string Expected; // channels, sample width, rate, frames
    } Cases[] = {
        {{"--stereo"}, "2 2 96000 9600\n"},
        {{"--resolution", "8"}, "1 1 96000 9600\n"},
        {{"--quality", "lo", "--duration", "1000"}, "1 2 44100 44100\n"},
        {{"--stereo", "--resolution", "8", "--quality", "lo", "--duration", "20"},
         "2 1 44100 882\n"},
        {{"--resolution", "8", "--resolution", "16"}, "1 2 96000 9600\n"},
    };
    for (const auto& Case : Cases) {
        std::string Name;
        for (const std::string& Arg : Case.Args) {
            Name += Arg + " ";
        }
        const std::string Path = In("format.wav");
        std::vector<std::string> Args = Case.Args;
        Args.insert(Args.end(), {"-o", Path});
        // All cases write the same file, so a failed run has to stop the test; otherwise the next
        // step would read the file left by the case before.
        ASSERT_EQ(Tone(Args).Status, 0) << Name;
        const Outcome Wave =
            Run("python3", {"-c",
                            "import sys, wave\n"
                            "w = wave.open(sys.argv[1])\n"
                            "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                            "w.getnframes())",
                            Path});
        // The status of the script is not tested separately: a script that fails before its print
        // leaves no matching output, and its error text is shown with the mismatch.
        EXPECT_EQ(Wave.Out, Case.Expected) << Name << Wave.Err;
    }
}

// A usage error has four marks: status 2, the option named in the message, a single line of
// output, and no file written even though -o was given.
TEST_F(QmvTone, MalformedValuesAreUsageErrorsNamingTheOption) {
    const struct {
        std::vector<std::string> Args;
        std::string Named;
    } Cases[] = {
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
    const std::string Path = In("never.wav");
    for (const auto& Case : Cases) {
        // The output option comes first because one case ends in a bare --attack. With -o after
        // it, the option would have a following argument and would no longer be missing its value.
        std::vector<std::string> Args = {"-o", Path};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        const Outcome Result = Tone(Args);
        EXPECT_EQ(Result.Status, 2) << Case.Named << " " << Result.Err;
        EXPECT_NE(Result.Err.find(Case.Named), std::string::npos) << Result.Err;
        // The first newline must also be the last character, which means exactly one line. For an
        // empty message both sides would be npos and agree, but the search for the option name
        // above fails then.
        EXPECT_EQ(Result.Err.find('\n'), Result.Err.size() - 1) << "one line: " << Result.Err;
        EXPECT_FALSE(fs::exists(Path)) << Case.Named;
    }
}

// A valid setting with neither a file nor playback requested counts as a usage error, status 2,
// and the message has to mention both ways out.
TEST_F(QmvTone, WithNothingToDoItSaysHowAndFails) {
    const Outcome Result = Tone({"--frequency", "880"});
    EXPECT_EQ(Result.Status, 2);
    EXPECT_NE(Result.Err.find("-o FILE"), std::string::npos) << Result.Err;
    EXPECT_NE(Result.Err.find("--play"), std::string::npos) << Result.Err;
    EXPECT_EQ(Result.Err.find('\n'), Result.Err.size() - 1) << Result.Err;
}

// The options are valid and only the work fails, so the status is 1, not the 2 of usage errors.
// The full text is compared, including the system's wording for a directory that does not exist.
TEST_F(QmvTone, AFailedExportSaysSo) {
    const Outcome Result = Tone({"-o", In("missing/t.wav")});
    EXPECT_EQ(Result.Status, 1);
    EXPECT_EQ(Result.Err,
              "qmv-tone: cannot write '" + In("missing/t.wav") + "': No such file or directory\n");
}

TEST_F(QmvTone, OptionsFollowTheUsualConventions) {
    // One image serves for all spellings, since each of them asks for the same 880 Hz square wave.
    const Bytes Expected = ComponentImage([](TToneGen& t) {
        t.SetFrequency(880);
        t.SetWaveform(tgSquare);
    });
    const struct {
        const char* Name;
        std::vector<std::string> Args;
    } Spellings[] = {
        {"--opt value", {"--frequency", "880", "--waveform", "square", "-o", In("a.wav")}},
        {"--opt=value", {"--frequency=880", "--waveform=square", "--output=" + In("a.wav")}},
        {"abbreviations", {"--freq", "880", "--wave=square", "--out", In("a.wav")}},
        {"-oFILE", {"-o" + In("a.wav"), "--frequency", "880", "--waveform", "square"}},
        {"-- ends nothing it need not",
         {"--frequency", "880", "--waveform", "square", "-o", In("a.wav"), "--"}},
    };
    for (const auto& Case : Spellings) {
        // Removing the file of the previous spelling keeps a run that writes nothing from passing
        // on old bytes. On the first round there is no file, which fs::remove reports by returning
        // false, not by throwing.
        fs::remove(In("a.wav"));
        const Outcome Result = Tone(Case.Args);
        EXPECT_EQ(Result.Status, 0) << Case.Name << ": " << Result.Err;
        EXPECT_EQ(ReadBytes(In("a.wav")), Expected) << Case.Name;
    }

    // "-o -" is standard output, and a file named "-" is written by its path.
    const Outcome ToOutput = Tone({"--frequency", "880", "--waveform", "square", "-o", "-"});
    EXPECT_EQ(ToOutput.Status, 0) << ToOutput.Err;
    // Equality with the whole image also proves that nothing else is printed to standard output
    // when the tone goes there.
    EXPECT_EQ(Bytes(ToOutput.Out.begin(), ToOutput.Out.end()), Expected);
    EXPECT_FALSE(fs::exists(In("-")));

    const Outcome Version = Tone({"--version"});
    EXPECT_EQ(Version.Status, 0);
    // QMV_VERSION is joined to its neighbours by the preprocessor's literal concatenation, so it
    // must be defined as a quoted string.
    EXPECT_EQ(Version.Out, "qmv-tone " QMV_VERSION "\n");
}

// Messages are compared in full. "--le" is a prefix of three options and so ambiguous, while the
// complete "--level" is accepted in other tests although "--level-note" begins with it too. After
// "--" even "-o" is a plain argument.
TEST_F(QmvTone, CommandLineErrorsSayWhatIsWrongOnOneLine) {
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } Cases[] = {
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
    for (const auto& Case : Cases) {
        const Outcome Result = Tone(Case.Args);
        EXPECT_EQ(Result.Status, 2) << Case.Message;
        EXPECT_EQ(Result.Err, Case.Message + " (see --help)\n");
    }
}

TEST_F(QmvTone, AToneThatCannotBeBuiltFails) {
    // A triangle level of 30000 Hz at 44100 Hz has a half period of 0 samples.
    const Outcome Result = Tone({"--quality", "lo", "--multiplier", "off", "--level",
                                 "1:50:triangle:30000", "-o", In("t.wav")});
    // The options parse correctly and the tone fails only when it is built, hence 1 and not 2.
    EXPECT_EQ(Result.Status, 1);
    EXPECT_FALSE(Result.Err.empty());
}

// Looks for substrings in standard output, so the layout of the help can change freely. The list
// is kept by hand: a new option is covered only once it is added here, and the value ranges at the
// end have to follow the limits.
TEST_F(QmvTone, HelpListsEveryOption) {
    const Outcome Result = Tone({"--help"});
    EXPECT_EQ(Result.Status, 0);
    for (const char* Option : {"-o",           "--play",        "--loop",
                               "--frequency",  "--duration",    "--waveform",
                               "--resolution", "--quality",     "--stereo",
                               "--adsr",       "--attack",      "--hold",
                               "--decay",      "--sustain",     "--release",
                               "--level",      "--multiplier",  "--note",
                               "--level-note", "--left-volume", "--right-volume",
                               "20..20000",    "10..32767",     "0..100",
                               "clamped"}) {
        EXPECT_NE(Result.Out.find(Option), std::string::npos) << Option;
    }
}

TEST_F(QmvTone, OutOfRangeNumbersAreClampedNotWrapped) {
    const struct {
        std::vector<std::string> Given;
        std::vector<std::string> Same;
    } Cases[] = {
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
    for (const auto& Case : Cases) {
        // Both sides go through Written, which expects status 0, so an out-of-range number is
        // accepted as well as clamped. Numbers too long for 64 bits are to end at the nearer limit
        // like any other.
        EXPECT_EQ(Written(Case.Given), Written(Case.Same)) << Case.Given[Case.Given.size() - 1];
    }
    // 40000 ms is cut to 32767, and one millisecond is 96 frames of two bytes: 44 + 6291264 + 32 =
    // 6291340 bytes.
    EXPECT_EQ(Written({"--duration", "40000"}).size(), 44u + 192u * 32767u + 32u);
}

TEST_F(QmvTone, LevelsAndNotesShapeTheWrittenTone) {
    const Bytes Plain = Written({});
    const Bytes Level = Written({"--level", "3:40:square:1.5"});
    // Shows that the level changes the sound at all, which the comparison with the component alone
    // would not reveal if both ignored it.
    EXPECT_NE(Level, Plain);
    EXPECT_EQ(Level, ComponentImage(
                         [](TToneGen& t) { t.SetAMParameter(tgAMLevel3, 1.5f, 40, tgSquare); }));
    EXPECT_EQ(Written({"--multiplier", "off", "--level", "8:25:sawtooth:1234.9"}),
              ComponentImage([](TToneGen& t) {
                  // With the multiplier off the level's number is passed on unchanged, fraction
                  // included, as 1234.9.
                  t.SetAMMultiplier(tgFalse);
                  t.SetAMParameter(tgAMLevel8, 1234.9f, 25, tgSawtooth);
              }));

    EXPECT_EQ(Written({"--note", "O5A"}), Written({"--frequency", "880"}));
    // C in octave 5 is 1046.5 Hz, rounded to 1047. Had the octave not carried over, the note would
    // be C in octave 4, about 262 Hz.
    EXPECT_EQ(Written({"--note", "O5A", "--note", "C"}), Written({"--frequency", "1047"}))
        << "a note name continues in the octave of the one before";
    EXPECT_EQ(Written({"--note", "A", "--frequency", "1000"}), Written({"--frequency", "1000"}))
        << "options apply in the order given";
    // The later note replaces the 1000 Hz, and A without an octave equals the default tone of 440
    // Hz.
    EXPECT_EQ(Written({"--frequency", "1000", "--note", "A"}), Plain);

    // With the multiplier on, a level note is stored as a ratio to the tone's frequency: 880 / 440
    // = 2.0. It replaces the level's value of 1 but keeps the 30 and the sine.
    EXPECT_EQ(Written({"--level", "2:30:sine:1", "--level-note", "2:O5A"}),
              ComponentImage([](TToneGen& t) { t.SetAMParameter(tgAMLevel2, 2.0f, 30, tgSine); }));
    // Noise can be compared only because two separate processes produce the same sequence from a
    // new component.
    EXPECT_EQ(Written({"--waveform", "noise", "--adsr"}),
              ComponentImage([](TToneGen& t) { t.SetWaveform(tgNoise); }, true));
}

TEST_F(QmvTone, PlayWaitsForTheToneAndCanAlsoWrite) {
    const std::string Path = In("played.wav");
    // A steady clock is used so that a change of the system time cannot distort the measured
    // interval.
    const Clock::time_point Begin = Clock::now();
    const Outcome Result = Tone({"--duration", "300", "--play", "-o", Path});
    const auto Elapsed = Clock::now() - Begin;
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    // The bound is 200 ms for a tone of 300 ms, which leaves some slack while still failing if the
    // program returns without waiting. There is no upper bound, so a slow machine does not matter.
    EXPECT_GE(Elapsed, std::chrono::milliseconds(200));
    EXPECT_EQ(fs::file_size(Path), 44u + 192u * 300u + 32u);
}

TEST_F(QmvTone, TheSoundOutputSpeaksInTheProgramsName) {
    // A driver that does not exist leaves the output silent, which it says once, as qmv-tone.
    const std::string Driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    // The started program inherits this environment, so the variable has to be set before the run.
    // It is put back before the checks.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const Outcome Result = Tone({"--duration", "50", "--play"});
    setenv("SDL_AUDIODRIVER", Driver.c_str(), 1);
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    // rfind with start position 0 is a prefix test: it can match only at the beginning. The text
    // after the bracket depends on the sound library and is left open.
    EXPECT_EQ(Result.Err.rfind("qmv-tone: no audio device (", 0), 0u) << Result.Err;
    EXPECT_EQ(Result.Err.find('\n'), Result.Err.size() - 1) << Result.Err;
}

// Tells whether a process has installed a handler for Signal, from the caught-signals mask that
// Linux shows in its status file.
bool CatchesSignal(pid_t Child, int Signal) {
    std::istringstream Status(ReadText("/proc/" + std::to_string(Child) + "/status"));
    std::string Line;
    while (std::getline(Status, Line)) {
        if (Line.rfind("SigCgt:", 0) == 0) {
            // The seven characters of "SigCgt:" are cut off and stoull skips the blank after them.
            // The rest is a hexadecimal mask.
            const std::uint64_t Mask = std::stoull(Line.substr(7), nullptr, 16);
            // Signal n is bit n - 1: SIGINT, number 2, is mask 0x2, and SIGTERM, number 15, is
            // 0x4000.
            return (Mask >> (Signal - 1) & 1u) != 0;
        }
    }
    // No such line was found, so the caller treats the handler as not installed and asks again.
    return false;
}

TEST_F(QmvTone, ALoopedPlayRunsUntilInterrupted) {
    // Each signal gets a child of its own, because the signal ends it.
    for (const int Signal : {SIGINT, SIGTERM}) {
        const pid_t Child = Start(QMV_TONE_PATH, {"--duration", "40", "--loop", "--play"});
        ASSERT_GT(Child, 0);
        // The deadline keeps the test from hanging if the program never installs its handler.
        const Clock::time_point Deadline = Clock::now() + std::chrono::seconds(20);
        // A signal that arrives before the handler is in place would kill the child by default
        // action, and the expected status 0 would be lost.
        while (!CatchesSignal(Child, Signal) && Clock::now() < Deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Over seven lengths of the 40 ms tone, so a program that played it only once would have
        // ended by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int Status = 0;
        // With WNOHANG, waitpid returns 0 while the child is running and leaves it to be collected
        // by Finish.
        EXPECT_EQ(::waitpid(Child, &Status, WNOHANG), 0) << "still looping after 300 ms";
        ::kill(Child, Signal);
        const Outcome Result = Finish(Child);
        // Being interrupted is the normal end of a loop, so it counts as success.
        EXPECT_EQ(Result.Status, 0) << strsignal(Signal) << ": " << Result.Err;
    }
}

} // namespace
