// A song save that the file system stops part way, at its third key, and saves into a file that
// another handle keeps open.
#include "FaultSupport.h"
#include "SaveFaults.h"

#include "Exceptions.h"
#include "IniFile.h"
#include "SongFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace faults;

std::string TrackValue(int t) {
    std::string value = "\"512";
    for (int i = 0; i < SongLength; ++i) {
        value += "," + std::to_string(
                           LongSong()[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)]);
    }
    return value + "\"";
}

// The file after the first `written` keys of the long song have replaced the empty song's.
std::string AfterKeys(int written) {
    std::string file = "[Patterns]\r\n";
    for (int t = 0; t < TrackCount; ++t) {
        file += "pattern_" + std::to_string(t) + "=" +
                (t < written ? TrackValue(t) : "\"512,255\"") + "\r\n";
    }
    return file + "[Other]\r\nkeep=1\r\n";
}

// The four keys reach the file in one replace, so a save that the file system stops anywhere,
// at its third key or at its very last byte, leaves none of them: the file is the old song,
// byte for byte, and nothing is left beside it.
TEST(PartialSave, SaveStoppedPartWayLeavesTheWholeOldFile) {
    const struct {
        const char* Name;
        rlim_t Limit;
    } stops[] = {
        {"at the third key", (AfterKeys(2).size() + AfterKeys(3).size()) / 2},
        {"at the last byte", AfterKeys(4).size() - 1},
    };
    for (const auto& stop : stops) {
        TempFolder folder;
        const std::string target = folder / "song.snd";
        ASSERT_TRUE(WriteFile(target, OldSongFile()));
        const ChildOutcome child = RunInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{stop.Limit, stop.Limit};
            setrlimit(RLIMIT_FSIZE, &size);
            platform::TIniFile ini(target);
            try {
                SaveSong(ini, LongSong(), "512");
            } catch (const platform::Exception& error) {
                return std::string(error.what());
            }
            return std::string("saved");
        });
        ASSERT_TRUE(child.Exited && child.ExitCode == 0) << stop.Name << ": " << child.Report;
        EXPECT_EQ(child.Report, "Unable to write to " + target) << stop.Name;
        EXPECT_EQ(ReadFile(target), OldSongFile()) << stop.Name;
        EXPECT_EQ(ListFolder(folder.Path()), std::set<std::string>{"song.snd"}) << stop.Name;
    }
}

class OpenHandleTest : public ::testing::TestWithParam<const SaveWay*> {};

// The save replaces the file as a whole: a handle opened before it keeps reading the old
// contents, and one opened after it reads the new.
TEST_P(OpenHandleTest, SaveSucceedsAndTheOtherHandleStillSeesTheOldContents) {
    const SaveWay& way = *GetParam();
    TempFolder folder;
    const std::string target = folder / "song.snd";
    const std::string old = OldSongFile();
    ASSERT_TRUE(WriteFile(target, old));
    const int reader = open(target.c_str(), O_RDONLY);
    const int writer = open(target.c_str(), O_WRONLY);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);

    ASSERT_NO_THROW(way.Save(target));
    EXPECT_TRUE(way.Landed(target));

    std::string seen(old.size() + 16, '\0');
    const ssize_t got = pread(reader, seen.data(), seen.size(), 0);
    ASSERT_GE(got, 0);
    seen.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(seen, old);
    // What the other handle writes now goes to the old file, not into the saved one.
    ASSERT_EQ(pwrite(writer, "junk", 4, 0), 4);
    EXPECT_TRUE(way.Landed(target));
    close(reader);
    close(writer);
    EXPECT_EQ(ListFolder(folder.Path()), std::set<std::string>{"song.snd"});
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenHandleTest, ::testing::Values(&IniWrite(), &SongSave()),
                         [](const auto& test) { return std::string(test.param->Name); });

} // namespace
