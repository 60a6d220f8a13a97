// The one replacement of a file, on real files in a folder of its own: what a failure says and
// leaves, what an abandoned replacement leaves, and standard output for "-". How it keeps modes
// and links is also seen through every writer that uses it (IniFileTest, OutputFileTest).

#include "FileReplacement.h"
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::FileReplacement;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

// Each test has a new folder to itself, so Entries() can be compared as a whole and a leftover
// temporary file shows up as an extra name.
class FileReplacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X, so it needs a writable string, and
        // FFolder takes the result only after it succeeded.
        std::string pattern = (fs::temp_directory_path() / "qmv-replace-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }

    std::string Path(const std::string& name) const { return FFolder + "/" + name; }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FFolder)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives the names in no particular order; sorting lets two listings be
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string FFolder;
};

} // namespace

TEST_F(FileReplacementTest, RefusedTargetsSayWhyAndLeaveTheFolderAsItWas) {
    fs::create_directory(Path("folder.wav"));
    WriteBytes(Path("plain"), "x");
    ASSERT_EQ(mkfifo(Path("fifo.wav").c_str(), 0600), 0);
    // Each link names the other, so following either one comes to no end.
    fs::create_symlink("loop-b.wav", Path("loop-a.wav"));
    fs::create_symlink("loop-a.wav", Path("loop-b.wav"));
    const struct {
        const char* Name;
        std::string Path;
        int Error;
    } cases[] = {
        {"a missing folder", Path("missing/song.wav"), ENOENT},
        {"a folder", Path("folder.wav"), EISDIR},
        {"a FIFO, which a rename would take the place of", Path("fifo.wav"), EINVAL},
        {"a file taken for a folder", Path("plain/song.wav"), ENOTDIR},
        {"a loop of links", Path("loop-a.wav"), ELOOP},
    };
    // Taken after the targets are made, so a difference later can only come from ReplaceFile.
    const std::vector<std::string> before = Entries();
    for (const auto& c : cases) {
        try {
            platform::ReplaceFile(c.Path, "new", 3);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), c.Error) << c.Name;
            // The text names the path as it was passed, then the system's words for the error
            // code, joined by a colon.
            EXPECT_EQ(std::string(error.what()),
                      "cannot write '" + c.Path + "': " + std::strerror(c.Error))
                << c.Name;
        }
        EXPECT_EQ(Entries(), before) << c.Name;
    }
    EXPECT_EQ(ReadBytes(Path("plain")), "x");
}

TEST_F(FileReplacementTest, AFailedOrAbandonedReplacementLeavesTheOldFileAndNothingElse) {
    const std::string path = Path("song.wav");
    WriteBytes(path, "old bytes");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    {
        // Only Write is called before the scope ends, so the destructor has to discard the new
        // bytes and their temporary file.
        FileReplacement abandoned(path);
        abandoned.Write("new bytes", 9);
        // The two entries are song.wav, still holding its old bytes, and the temporary file.
        EXPECT_EQ(Entries().size(), 2u) << "the new bytes go beside the target";
    }
    EXPECT_EQ(ReadBytes(path), "old bytes");
    EXPECT_EQ(Entries(), std::vector<std::string>{"song.wav"});

    // A file size limit stops the new file part way, for root as well.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the limit the kernel sends SIGXFSZ, which by default ends the process; with the signal
    // ignored the write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Of the 100 bytes 16 still fit, so the failure comes after a part was written. Only the soft
    // limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = 0;
    try {
        const std::string big(100, 'n');
        platform::ReplaceFile(path, big.data(), big.size());
    } catch (const std::system_error& e) {
        error = e.code().value();
    }
    // The limit covers the whole process, test logs included, so it is lifted before the checks
    // can report anything.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadBytes(path), "old bytes");
    EXPECT_EQ(Entries(), std::vector<std::string>{"song.wav"});
}

TEST_F(FileReplacementTest, DashIsAFileUnlessStandardOutputIsAskedFor) {
    // "-" is a relative name, so the working directory has to be the test's folder for Path("-")
    // to find the file.
    ASSERT_EQ(chdir(FFolder.c_str()), 0);
    platform::ReplaceFile("-", "a file", 6);
    EXPECT_EQ(ReadBytes(Path("-")), "a file");

    // Standard output is a pipe here, read back after the write.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Keeps the real standard output open under another descriptor, to be put back after the
    // write.
    const int savedOut = dup(STDOUT_FILENO);
    ASSERT_EQ(dup2(pipeEnds[1], STDOUT_FILENO), STDOUT_FILENO);
    // Nothing reads the pipe yet; 11 bytes fit its buffer, so the write does not block.
    platform::ReplaceFile("-", "to the pipe", 11, FileReplacement::Dash::StandardOutput);
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
    // With both write ends closed, a pipe that received nothing gives end of file at the read
    // below instead of blocking the test.
    close(pipeEnds[1]);
    // Zero-filled and longer than the 11 bytes expected, so the text in it is terminated.
    char got[32] = {};
    EXPECT_EQ(read(pipeEnds[0], got, sizeof got), 11);
    close(pipeEnds[0]);
    EXPECT_EQ(std::string(got), "to the pipe");
    // The second call must leave alone the file of that name which the first one made.
    EXPECT_EQ(ReadBytes(Path("-")), "a file");
}
