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
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// Sets or unsets an environment variable for the life of the object.
class ScopedVariable {
  public:
    // The old value is copied into a std::string because the pointer from getenv may stop being
    // valid once setenv or unsetenv runs. A variable that was not set leaves FOld empty.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : FName(name) {
        if (const char* old = std::getenv(name)) {
            FOld = old;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Unset and empty are kept apart: an FOld that holds "" sets the variable to "" again, while
    // an FOld without a value removes it.
    ~ScopedVariable() {
        if (FOld) {
            setenv(FName, FOld->c_str(), 1);
        } else {
            unsetenv(FName);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    // Only the pointer is kept, and the destructor reads it again, so the name must outlive the
    // object. The string literals passed here do.
    const char* FName;
    std::optional<std::string> FOld;
};

TEST(RecoveryFolder, FollowsTheStateHomeOfTheDesktop) {
    const ScopedVariable home("HOME", "/home/someone");
    const struct {
        std::optional<std::string> State;
        std::string Folder;
    } cases[] = {
        {"/var/state", "/var/state/qmv-editor/recovery"},
        {std::nullopt, "/home/someone/.local/state/qmv-editor/recovery"},
        {"", "/home/someone/.local/state/qmv-editor/recovery"},
        // Only an absolute path counts.
        {"state", "/home/someone/.local/state/qmv-editor/recovery"},
    };
    for (const auto& c : cases) {
        // Made anew for each case and destroyed at the end of each pass, so no case sees the value
        // of the one before.
        const ScopedVariable state("XDG_STATE_HOME", c.State);
        EXPECT_EQ(RecoveryFolder(), c.Folder) << c.State.value_or("(unset)");
    }
}

TEST(RecoveryFolder, IsMadeForItsUserAloneOrSaysWhyNot) {
    TempFolder folder;
    // With a mask of 0 the system strips no bits, so the modes checked below are those
    // MakeRecoveryFolder itself brings about. A mask such as 077 would give 0700 even to folders
    // asked for with 0777.
    const mode_t mask = umask(0);
    const std::string deep = folder / "a/b/recovery";
    EXPECT_NO_THROW(MakeRecoveryFolder(deep));
    umask(mask);
    // The parents made on the way must be as private as the last folder.
    for (const std::string& made : {folder / "a", folder / "a/b", deep}) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    EXPECT_NO_THROW(MakeRecoveryFolder(deep)) << "a folder that is there already";
    testfiles::WriteBytes(folder / "file", "x");
    try {
        // A regular file stands where a parent folder is needed, so the call has to throw, and the
        // message has to name that file.
        MakeRecoveryFolder(folder / "file/recovery");
        ADD_FAILURE() << "a file in the way";
    } catch (const platform::Exception& error) {
        EXPECT_NE(std::string(error.what()).find(folder / "file"), std::string::npos)
            << error.what();
    }
}

TEST(RecoveryFolder, OffersOnlyFreeCopiesNewestFirstAndSweepsLeftLocks) {
    TempFolder folder;
    // Writes a copy and dates it age seconds back. Without set times the files would be dated
    // almost alike, and newest first could not be checked.
    const auto copy = [&](const std::string& name, int age) {
        const std::string path = folder / name;
        testfiles::WriteBytes(path, "[Patterns]\r\n");
        const timespec when = {time(nullptr) - age, 0};
        const timespec times[2] = {when, when};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    copy("old.snd", 300);
    copy("new.snd", 10);
    copy("middle.snd", 100);
    // At one second old this would head the list if its lock were overlooked.
    copy("held.snd", 1);
    copy(".new.snd.Ab12Cd", 0); // a write under way
    copy("notes.txt", 0);
    // A lock with no copy beside it and nobody holding it, which is the kind to be swept.
    testfiles::WriteBytes(folder / "gone.lock", "");
    const auto held = platform::TFileLock::TryTake(folder / "held.lock");
    ASSERT_NE(held, nullptr);
    // A lock of a running editor that has written no copy yet stays.
    const auto early = platform::TFileLock::TryTake(folder / "early.lock");
    ASSERT_NE(early, nullptr);

    const std::vector<TOrphanCopy> copies = ClaimOrphanCopies(folder.Path());
    std::vector<std::string> names;
    for (const TOrphanCopy& found : copies) {
        names.push_back(std::filesystem::path(found.Path).filename().string());
        // The second attempt comes from this same process, so the check relies on a lock that
        // refuses another taker even there. copies must still be alive here, as its entries keep
        // the locks.
        EXPECT_EQ(platform::TFileLock::TryTake(LockPathOf(found.Path)), nullptr)
            << found.Path << ": held by the caller now";
    }
    // Ages 10, 100 and 300 give this order, though the files were written as old, new, middle.
    EXPECT_EQ(names, (std::vector<std::string>{"new.snd", "middle.snd", "old.snd"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "gone.lock")) << "a lock left by an ended editor";
    EXPECT_TRUE(std::filesystem::exists(folder / "early.lock"));
    EXPECT_TRUE(std::filesystem::exists(folder / "held.lock"));
    EXPECT_TRUE(ClaimOrphanCopies(folder / "missing").empty());
}

TEST(RecoveryFolder, AFolderOthersCouldReadIsMadePrivateAndALinkIsNoFolder) {
    TempFolder folder;
    const std::string open = folder / "open";
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
    // mkdir's mode is cut by the process mask, chmod's is not. Under a mask of 077 the folder
    // would start at 0700 and the test would prove nothing.
    chmod(open.c_str(), 0755);
    MakeRecoveryFolder(open);
    struct stat info {};
    ASSERT_EQ(stat(open.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    const std::string elsewhere = folder / "elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    chmod(elsewhere.c_str(), 0755);
    std::filesystem::create_symlink(elsewhere, folder / "link");
    EXPECT_THROW(MakeRecoveryFolder(folder / "link"), platform::Exception);
    // stat follows links, but this path is the real folder, so a chmod made through the link would
    // show here.
    ASSERT_EQ(stat(elsewhere.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << "the folder a link points to is left alone";
}

TEST(RecoveryFolder, ANewCopyIsMadeWhereNothingStood) {
    TempFolder folder;
    const TReservedCopy copy = ReserveCopy(folder.Path());
    ASSERT_NE(copy.Lock, nullptr);
    struct stat info {};
    // lstat rather than stat, so that even a link pointing nowhere would count as something
    // standing at the path.
    EXPECT_NE(lstat(copy.Path.c_str(), &info), 0) << "the first write makes the copy";
    ASSERT_EQ(lstat(LockPathOf(copy.Path).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(platform::TFileLock::TryTake(LockPathOf(copy.Path)), nullptr) << "its lock is held";
    // The first reservation is still held in copy, so the second has to settle on another name.
    EXPECT_NE(ReserveCopy(folder.Path()).Path, copy.Path);

    // Links planted at every name this process could give a copy in the next few seconds.
    const std::string victim = folder / "victim";
    testfiles::WriteBytes(victim, "mine");
    std::vector<std::string> planted;
    // Five seconds, from one before now to three after, with 100 counts each make up to 500 links.
    // The spread allows for the clock moving on before ReserveCopy runs.
    for (int second = -1; second <= 3; ++second) {
        const std::time_t when = std::time(nullptr) + second;
        std::tm local{};
        localtime_r(&when, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        for (int count = 1; count <= 100; ++count) {
            const std::string name = folder / (std::string(stamp) + "-" + std::to_string(getpid()) +
                                               "-" + std::to_string(count));
            std::error_code taken; // by the copies reserved above
            // With an error code the call does not throw on a name already in use. Only links
            // really made here go into planted, so the later checks do not trip over the reserved
            // copies.
            std::filesystem::create_symlink(victim, name + ".snd", taken);
            if (!taken) {
                planted.push_back(name + ".snd");
            }
        }
    }
    try {
        // Both outcomes pass: a path that is not among the planted ones, or an exception.
        const TReservedCopy taken = ReserveCopy(folder.Path());
        EXPECT_EQ(std::find(planted.begin(), planted.end(), taken.Path), planted.end());
    } catch (const platform::Exception&) {
        // Every name tried was taken: refused rather than written through.
    }
    EXPECT_EQ(testfiles::ReadBytes(victim), "mine");
    // The victim's bytes alone would not show a link that had been replaced by a new file, so each
    // link is checked as well.
    for (const std::string& link : planted) {
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    }
}

TEST(RecoveryFolder, ALinkNamedAsACopyIsNeverOfferedAndIsNamed) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "elsewhere");
    const std::string victim = folder / "elsewhere/victim.snd";
    testfiles::WriteBytes(victim, "[Patterns]\r\n");
    std::filesystem::create_symlink(victim, folder / "planted.snd");
    // Its target is never made, so exists() would be false for this link even while it stands.
    // That is why is_symlink is asked below.
    std::filesystem::create_symlink(folder / "elsewhere.lock", folder / "planted2.lock");
    testfiles::WriteBytes(folder / "real.snd", "[Patterns]\r\n");
    std::vector<std::string> links;
    const std::vector<TOrphanCopy> copies = ClaimOrphanCopies(folder.Path(), &links);
    // ASSERT stops the test here, since copies[0] is read next.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Path, folder / "real.snd");
    // The order in which a folder lists its entries is unspecified. Sorted, "planted.snd" comes
    // before "planted2.lock" because '.' is less than '2'.
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{folder / "planted.snd", folder / "planted2.lock"}));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "planted2.lock")) << "not swept as a lock";
    // Passing over the link must not leave a lock file behind for it.
    EXPECT_FALSE(std::filesystem::exists(folder / "planted.lock"));
    EXPECT_EQ(testfiles::ReadBytes(victim), "[Patterns]\r\n");
}

} // namespace
