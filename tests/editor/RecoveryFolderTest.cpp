// Where the recovery copies live and which of them are free to offer, without a window.
#include "RecoveryFolder.h"
#include "Exceptions.h"
#include "FileLock.h"

#include <gtest/gtest.h>

#include "FileBytes.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

// Sets or unsets an environment variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : FName(name) {
        // The old value is copied into a string before the variable is changed, since setenv or
        // unsetenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name))
            FOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char* FName;
    // Empty means the variable was not set at all, which the destructor restores with unsetenv; a
    // variable set to "" holds an empty string instead.
    std::optional<std::string> FOld;
};

TEST(RecoveryFolder, FollowsTheStateHomeOfTheDesktop) {
    const ScopedVariable home("HOME", "/home/someone");
    const struct {
        std::optional<std::string> state;
        std::string folder;
    } cases[] = {
        {"/var/state", "/var/state/qmv-editor/recovery"},
        {std::nullopt, "/home/someone/.local/state/qmv-editor/recovery"},
        {"", "/home/someone/.local/state/qmv-editor/recovery"},
        // Only an absolute path counts.
        {"state", "/home/someone/.local/state/qmv-editor/recovery"},
    };
    for (const auto& c : cases) {
        // Destroyed at the end of each pass, so every case starts from the environment the test
        // was run with.
        const ScopedVariable state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(RecoveryFolder(), c.folder) << c.state.value_or("(unset)");
    }
}

TEST(RecoveryFolder, IsMadeForItsUserAloneOrSaysWhyNot) {
    TempFolder folder;
    // With no mask, the mode bits checked below come from MakeRecoveryFolder itself; a strict mask
    // such as 077 would turn 0777 into 0700 and hide a folder made too open.
    const mode_t mask = umask(0);
    const std::string deep = folder / "a/b/recovery";
    EXPECT_NO_THROW(MakeRecoveryFolder(deep));
    // Put back before the first ASSERT, which returns from the test on failure and would leave the
    // mask at 0 for later tests.
    umask(mask);
    for (const std::string& made : {folder / "a", folder / "a/b", deep}) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    EXPECT_NO_THROW(MakeRecoveryFolder(deep)) << "a folder that is there already";
    testfiles::WriteBytes(folder / "file", "x");
    try {
        MakeRecoveryFolder(folder / "file/recovery");
        ADD_FAILURE() << "a file in the way";
    } catch (const platform::Exception& error) {
        EXPECT_NE(std::string(error.what()).find(folder / "file"), std::string::npos)
            << error.what();
    }
}

TEST(RecoveryFolder, OffersOnlyFreeCopiesNewestFirstAndSweepsLeftLocks) {
    TempFolder folder;
    // Writes a copy and then dates it age seconds back; the write has to come first because it
    // sets the modification time to now.
    const auto copy = [&](const std::string& name, int age) {
        const std::string path = folder / name;
        testfiles::WriteBytes(path, "[Patterns]\r\n");
        const timespec when = {time(nullptr) - age, 0};
        const timespec times[2] = {when, when};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    // Made neither in age order nor in name order, so neither can pass for newest first.
    copy("old.snd", 300);
    copy("new.snd", 10);
    copy("middle.snd", 100);
    // The newest .snd without a leading dot, so it would head the list if its lock were ignored.
    copy("held.snd", 1);
    copy(".new.snd.Ab12Cd", 0); // a write under way
    copy("notes.txt", 0);
    testfiles::WriteBytes(folder / "gone.lock", "");
    // The lock lasts as long as this pointer, so it must stay in scope until the checks at the
    // end.
    const auto held = platform::TFileLock::TryTake(folder / "held.lock");
    ASSERT_NE(held, nullptr);
    // A lock of a running editor that has written no copy yet stays.
    const auto early = platform::TFileLock::TryTake(folder / "early.lock");
    ASSERT_NE(early, nullptr);

    const std::vector<TOrphanCopy> copies = ClaimOrphanCopies(folder.Path());
    std::vector<std::string> names;
    for (const TOrphanCopy& found : copies) {
        names.push_back(std::filesystem::path(found.Path).filename().string());
        EXPECT_EQ(platform::TFileLock::TryTake(LockPathOf(found.Path)), nullptr)
            << found.Path << ": held by the caller now";
    }
    // Ages 10, 100 and 300 in that order.
    EXPECT_EQ(names, (std::vector<std::string>{"new.snd", "middle.snd", "old.snd"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "gone.lock")) << "a lock left by an ended editor";
    EXPECT_TRUE(std::filesystem::exists(folder / "early.lock"));
    EXPECT_TRUE(std::filesystem::exists(folder / "held.lock"));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ClaimOrphanCopies(folder / "missing").empty());
}

} // namespace
