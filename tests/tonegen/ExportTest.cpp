/*
 * Tests that a tone generator's finished image reaches a file unchanged and that a failed export
 * is reported by returning false. Most tests build a tone, export it into the fixture's temporary
 * folder and compare the file with the image in memory. Others try an export with no image, after
 * a failed build, after later changes to the settings, and to targets that cannot be written. The
 * last one exports into a pipe while a second thread reads it and sends signals to the writing
 * thread.
 */
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Exceptions.h"
#include "SoundOutput.h"
#include "TempFolder.h"
#include "ToneGenProbe.h"
#include "Tonegen.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty vector, so
// the tests check the result of the export first.
std::vector<std::uint8_t> ReadWholeFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Reads the lowest byte first and does not check the range: At + 3 must lie inside Bytes.
std::uint32_t Word32(const std::vector<std::uint8_t>& Bytes, std::size_t At) {
    return std::uint32_t{Bytes[At]} | std::uint32_t{Bytes[At + 1]} << 8 |
           std::uint32_t{Bytes[At + 2]} << 16 | std::uint32_t{Bytes[At + 3]} << 24;
}

class ToneGenExport : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(Folder.Valid()); }
    TempFolder Folder;
};

TEST_F(ToneGenExport, WritesTheWholeImageByteForByte) {
    TToneGenProbe Tone(nullptr);
    Tone.Play();
    const std::string Path = Folder / "tone.wav";
    ASSERT_TRUE(Tone.ExportFile(Path));
    const std::vector<std::uint8_t> Written = ReadWholeFile(Path);
    ASSERT_EQ(Written.size(), 19276u) << "44 header bytes, 19200 of samples, 32 of tail";
    EXPECT_EQ(static_cast<std::int32_t>(Written.size()), Tone.GetDataSize());
    EXPECT_EQ(Written, Tone.Image());
    // The size field at offset 4 counts what follows it: 36 more header bytes and 19200 of
    // samples.
    EXPECT_EQ(Word32(Written, 4), 19236u) << "the header leaves the tail out";
    EXPECT_EQ(Word32(Written, 40), 19200u);
}

TEST_F(ToneGenExport, WithoutAnImageNothingIsWritten) {
    TToneGen Tone(nullptr);
    const std::string Path = Folder / "none.wav";
    EXPECT_FALSE(Tone.ExportFile(Path));
    EXPECT_FALSE(fs::exists(Path));
}

// A build that raises leaves no image, so there is nothing to export: the half-built samples
// under a header that claims the whole data chunk are never written as if they were a tone.
TEST_F(ToneGenExport, NothingIsWrittenAfterABuildThatRaises) {
    TToneGen Tone(nullptr);
    // This build succeeds, so the failed export below shows that the later failure discarded an
    // existing image.
    Tone.Prepare();
    Tone.SetAMMultiplier(tgFalse);
    // The largest signed 64-bit integer is about 9.22e18, below this frequency.
    Tone.SetAMParameter(tgAMLevel1, 1e19f, 20, tgSine); // no 64-bit integer form
    EXPECT_THROW(Tone.Prepare(), platform::EInvalidOp);
    EXPECT_FALSE(Tone.ExportFile(Folder / "raised.wav"));
    EXPECT_FALSE(fs::exists(Folder / "raised.wav"));
    EXPECT_THROW(Tone.PlayADSR(), platform::EInvalidOp);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

TEST_F(ToneGenExport, WritesTheLastBuildEvenAfterAChange) {
    TToneGenProbe Tone(nullptr);
    Tone.PrepareADSR();
    // Copied before the settings change, to serve as the expected file.
    const std::vector<std::uint8_t> Built = Tone.Image();
    Tone.SetFrequency(1000);
    Tone.SetDuration(10);
    const std::string Path = Folder / "old.wav";
    ASSERT_TRUE(Tone.ExportFile(Path));
    EXPECT_EQ(ReadWholeFile(Path), Built);
    EXPECT_EQ(Tone.FWaveChanged, tgTrue) << "exporting does not build";
}

TEST_F(ToneGenExport, ReplacesALongerFile) {
    const std::string Path = Folder / "long.wav";
    {
        // The block around the stream closes the file, so all its bytes are on disk before the
        // export begins.
        std::ofstream Out(Path, std::ios::binary);
        // Longer than the image of a 10 ms tone, so an export that did not cut the old file would
        // leave some of these at the end.
        Out << std::string(100000, 'x');
    }
    TToneGenProbe Tone(nullptr);
    Tone.SetDuration(10);
    Tone.Prepare();
    ASSERT_TRUE(Tone.ExportFile(Path));
    EXPECT_EQ(ReadWholeFile(Path), Tone.Image());
}

TEST_F(ToneGenExport, FailuresAreReportedAsFalse) {
    TToneGen Tone(nullptr);
    Tone.SetDuration(10);
    Tone.Prepare();
    // The image is ready before these are tried, so each false result comes from the path.
    const struct {
        const char* Name;
        std::string Path;
    } Cases[] = {
        {"a folder that does not exist", Folder / "missing/tone.wav"},
        {"a path that is a folder", Folder / ""},
        {"an empty name", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_FALSE(Tone.ExportFile(Case.Path)) << Case.Name;
    }
    EXPECT_FALSE(fs::exists(Folder / "missing"));
}

TEST_F(ToneGenExport, AFullDeviceIsAFailure) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    TToneGen Tone(nullptr);
    Tone.SetDuration(10);
    Tone.Prepare();
    // The device can be opened but rejects writes for lack of space, so the failure has to be
    // noticed while writing, not when opening.
    EXPECT_FALSE(Tone.ExportFile("/dev/full"));
}

// This is the type a signal handler may write to. Without a handler, SIGUSR1 would end the
// process.
volatile sig_atomic_t Interruptions = 0;
extern "C" void CountInterruption(int) {
    Interruptions = Interruptions + 1;
}

// A reader that drains a pipe in small bites and interrupts the writer with a signal before
// each: a blocked write then returns having stored only part of what it was asked to.
TEST_F(ToneGenExport, AWriteCutShortIsContinuedToTheEnd) {
    const std::string Path = Folder / "pipe";
    ASSERT_EQ(::mkfifo(Path.c_str(), 0600), 0);
    TToneGenProbe Tone(nullptr);
    Tone.SetDuration(2000);
    Tone.Prepare();
    // With 65536 bytes as the usual pipe capacity, the writer is sure to block several times.
    ASSERT_GT(Tone.GetDataSize(), 4 * 65536) << "the image must outgrow the pipe";

    struct sigaction Action {};
    struct sigaction Previous {};
    Action.sa_handler = CountInterruption;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = 0; // no SA_RESTART: the write must return early
    ASSERT_EQ(::sigaction(SIGUSR1, &Action, &Previous), 0);

    // Taken before the reader starts, so that the signals go to the thread that runs the export.
    const pthread_t Writer = ::pthread_self();
    std::vector<std::uint8_t> Received;
    std::thread Reader([&] {
        // Opening a pipe for reading waits until the other end is opened for writing, so the
        // reader meets the export here.
        const int Fd = ::open(Path.c_str(), O_RDONLY);
        if (Fd < 0) {
            return;
        }
        // Gives the writer time to fill the pipe and block before the first signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::uint8_t Chunk[16384];
        for (;;) {
            ::pthread_kill(Writer, SIGUSR1);
            // Lets the interrupted write return and be taken up again before the read makes room.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const ssize_t Count = ::read(Fd, Chunk, sizeof Chunk);
            // A read of 0 means the writer has closed the pipe, which ends the loop.
            if (Count <= 0) {
                break;
            }
            Received.insert(Received.end(), Chunk, Chunk + Count);
        }
        ::close(Fd);
    });
    const bool Written = Tone.ExportFile(Path);
    // Received may be read only once the reader has finished, and the old signal action may come
    // back only when no more signals can be sent.
    Reader.join();
    ::sigaction(SIGUSR1, &Previous, nullptr);

    EXPECT_GT(Interruptions, 0);
    EXPECT_TRUE(Written);
    EXPECT_EQ(Received.size(), static_cast<std::size_t>(Tone.GetDataSize()));
    EXPECT_TRUE(Received == Tone.Image());
}

} // namespace
