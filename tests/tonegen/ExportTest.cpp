/*
 * Checks that exporting a tone writes the image of the last build to a file unchanged, and reports
 * failure as false rather than by raising. The tests build with a prepare or play call, export
 * into a temporary folder and compare the file with the image held in memory. Export itself never
 * builds: without an image there is no file, and setters called after a build do not show in it.
 * The last test exports into a pipe while signals interrupt the write.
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

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian word, the byte order of a WAV header. The caller makes sure that four
// bytes exist at the position; widening each byte first keeps a high top byte out of a signed
// int's sign bit.
std::uint32_t Word32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

class ToneGenExport : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(FFolder.Valid()); }
    TempFolder FFolder;
};

TEST_F(ToneGenExport, WritesTheWholeImageByteForByte) {
    TToneGenProbe tone(nullptr);
    tone.Play();
    const std::string path = FFolder / "tone.wav";
    ASSERT_TRUE(tone.ExportFile(path));
    const std::vector<std::uint8_t> written = ReadWholeFile(path);
    ASSERT_EQ(written.size(), 19276u) << "44 header bytes, 19200 of samples, 32 of tail";
    EXPECT_EQ(static_cast<std::int32_t>(written.size()), tone.GetDataSize());
    EXPECT_EQ(written, tone.Image());
    // The RIFF size leaves out its own first 8 bytes: 44 + 19200 - 8 = 19236.
    EXPECT_EQ(Word32(written, 4), 19236u) << "the header leaves the tail out";
    EXPECT_EQ(Word32(written, 40), 19200u);
}

TEST_F(ToneGenExport, WithoutAnImageNothingIsWritten) {
    TToneGen tone(nullptr);
    const std::string path = FFolder / "none.wav";
    EXPECT_FALSE(tone.ExportFile(path));
    EXPECT_FALSE(fs::exists(path));
}

// A build that raises leaves no image, so there is nothing to export: the half-built samples
// under a header that claims the whole data chunk are never written as if they were a tone.
TEST_F(ToneGenExport, NothingIsWrittenAfterABuildThatRaises) {
    TToneGen tone(nullptr);
    // A good build comes first, so the test also shows that the failed one does not leave this
    // older image to be exported.
    tone.Prepare();
    tone.SetAMMultiplier(tgFalse);
    tone.SetAMParameter(tgAMLevel1, 1e19f, 20, tgSine); // no 64-bit integer form
    EXPECT_THROW(tone.Prepare(), platform::EInvalidOp);
    EXPECT_FALSE(tone.ExportFile(FFolder / "raised.wav"));
    EXPECT_FALSE(fs::exists(FFolder / "raised.wav"));
    EXPECT_THROW(tone.PlayADSR(), platform::EInvalidOp);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

TEST_F(ToneGenExport, WritesTheLastBuildEvenAfterAChange) {
    TToneGenProbe tone(nullptr);
    tone.PrepareADSR();
    const std::vector<std::uint8_t> built = tone.Image();
    tone.SetFrequency(1000);
    tone.SetDuration(10);
    const std::string path = FFolder / "old.wav";
    ASSERT_TRUE(tone.ExportFile(path));
    EXPECT_EQ(ReadWholeFile(path), built);
    EXPECT_EQ(tone.FWaveChanged, tgTrue) << "exporting does not build";
}

TEST_F(ToneGenExport, ReplacesALongerFile) {
    const std::string path = FFolder / "long.wav";
    {
        // The stream is closed at the end of this block, so all 100000 bytes are in the file
        // before the much shorter image replaces them. Without truncation the rest of the x's
        // would follow it.
        std::ofstream out(path, std::ios::binary);
        out << std::string(100000, 'x');
    }
    TToneGenProbe tone(nullptr);
    tone.SetDuration(10);
    tone.Prepare();
    ASSERT_TRUE(tone.ExportFile(path));
    EXPECT_EQ(ReadWholeFile(path), tone.Image());
}

TEST_F(ToneGenExport, FailuresAreReportedAsFalse) {
    TToneGen tone(nullptr);
    tone.SetDuration(10);
    tone.Prepare();
    const struct {
        const char* Name;
        std::string Path;
    } cases[] = {
        {"a folder that does not exist", FFolder / "missing/tone.wav"},
        {"a path that is a folder", FFolder / ""},
        {"an empty name", ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(tone.ExportFile(c.Path)) << c.Name;
    }
    EXPECT_FALSE(fs::exists(FFolder / "missing"));
}

// Opening /dev/full succeeds and the error comes only when data is written, so checking the open
// alone would report success.
TEST_F(ToneGenExport, AFullDeviceIsAFailure) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    TToneGen tone(nullptr);
    tone.SetDuration(10);
    tone.Prepare();
    EXPECT_FALSE(tone.ExportFile("/dev/full"));
}

// A volatile sig_atomic_t is a type that a signal handler may write.
volatile sig_atomic_t Interruptions = 0;
extern "C" void CountInterruption(int) {
    Interruptions = Interruptions + 1;
}

// A reader that drains a pipe in small bites and interrupts the writer with a signal before
// each: a blocked write then returns having stored only part of what it was asked to.
TEST_F(ToneGenExport, AWriteCutShortIsContinuedToTheEnd) {
    const std::string path = FFolder / "pipe";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TToneGenProbe tone(nullptr);
    tone.SetDuration(2000);
    tone.Prepare();
    // 2000 ms give about 384000 bytes. A Linux pipe holds 65536 by default, so the writer has to
    // block again and again.
    ASSERT_GT(tone.GetDataSize(), 4 * 65536) << "the image must outgrow the pipe";

    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the write must return early
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    // Taken before the reader starts; inside the lambda it would name the reader's own thread.
    const pthread_t writer = ::pthread_self();
    std::vector<std::uint8_t> received;
    std::thread reader([&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            return;
        }
        // Time for the writer to fill the pipe and block, so that the first signal meets a waiting
        // write.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::uint8_t chunk[16384];
        for (;;) {
            ::pthread_kill(writer, SIGUSR1);
            // Lets the interrupted write return before the read below makes room.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const ssize_t count = ::read(fd, chunk, sizeof chunk);
            // 0 means that the writer has closed its end.
            if (count <= 0) {
                break;
            }
            received.insert(received.end(), chunk, chunk + count);
        }
        ::close(fd);
    });
    const bool written = tone.ExportFile(path);
    // Joined before the old handler comes back: a late SIGUSR1 under the default action would end
    // the process. It also makes received complete and free to read here.
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_GT(Interruptions, 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(received.size(), static_cast<std::size_t>(tone.GetDataSize()));
    EXPECT_TRUE(received == tone.Image());
}

} // namespace
