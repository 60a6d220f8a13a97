/*
 * Checks who may hold the lock on a file name: TFileLock::TryTake gives an owning pointer to the
 * holder, or null when the name is already held. Each test works in a TempFolder of its own and
 * frees the name in a different way, by dropping the holder, by removing its file or by killing
 * its process, then takes it again.
 */
#include "FileLock.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TEST(FileLock, OneHolderAtATimeWithinAProcess) {
    TempFolder folder;
    const std::string path = folder / "a.lock";
    std::unique_ptr<platform::TFileLock> first = platform::TFileLock::TryTake(path);
    ASSERT_NE(first, nullptr);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also carries the file type, so the mask leaves just the permission bits; nobody but
    // the owner may open the lock file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(platform::TFileLock::TryTake(path), nullptr) << "a second holder in the process";
    EXPECT_NE(platform::TFileLock::TryTake(folder / "b.lock"), nullptr) << "another name";
    first.reset();
    EXPECT_NE(platform::TFileLock::TryTake(path), nullptr) << "free once let go";
}

TEST(FileLock, ARemovedNameIsNeverTakenThroughItsOldFile) {
    TempFolder folder;
    const std::string path = folder / "a.lock";
    std::unique_ptr<platform::TFileLock> held = platform::TFileLock::TryTake(path);
    ASSERT_NE(held, nullptr);
    held->RemoveFile();
    EXPECT_FALSE(Exists(path));
    // A new file under the name is a new lock, not the removed one.
    std::unique_ptr<platform::TFileLock> next = platform::TFileLock::TryTake(path);
    // held is still alive here, so its lock on the removed file must not block the new one.
    EXPECT_NE(next, nullptr);
    EXPECT_TRUE(Exists(path));
}

// Held by another process until it is killed, as an editor that crashes holds its copy's lock.
TEST(FileLock, AKilledHolderLetsGo) {
    TempFolder folder;
    const std::string path = folder / "a.lock";
    int ready[2];
    // The pipe makes the parent wait until the child has tried the lock; otherwise the parent
    // could get there first.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        const std::unique_ptr<platform::TFileLock> lock = platform::TFileLock::TryTake(path);
        const char answer = lock != nullptr ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(platform::TFileLock::TryTake(path), nullptr) << "held by the other process";
    kill(child, SIGKILL);
    int status = 0;
    // kill only sends the signal; waiting for the child makes sure it has ended before the name is
    // tried again.
    waitpid(child, &status, 0);
    EXPECT_NE(platform::TFileLock::TryTake(path), nullptr) << "free once its holder was killed";
}

} // namespace
