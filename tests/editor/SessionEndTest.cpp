// The editor's handling of SIGTERM and SIGHUP, told to end while its window's thread is held
// (session-end-probe): the signal ends it all the same, once the window's thread has had its time.

#include "SessionEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Name becomes the last part of the test's name through SessionEndName, so it has to be letters,
// digits or underscores. Signal is both what the test sends and what must be found to have ended
// the probe.
struct TSessionEndCase {
    const char* Name;
    int Signal;
};

class SessionEndTest : public ::testing::TestWithParam<TSessionEndCase> {};

// Reads until the probe says "ready", 20 s at most.
bool WaitReady(int fd) {
    std::string said;
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (said.find("ready") == std::string::npos && Clock::now() < limit) {
        pollfd wait{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at its deadline again, where a plain read
        // would block for as long as a silent probe lives.
        if (poll(&wait, 1, 100) > 0) {
            char buffer[64];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            // Zero bytes mean that the probe closed its output, so no "ready" can follow.
            if (got <= 0) {
                return false;
            }
            // The word may arrive split over two reads, so the text is gathered before it is
            // searched.
            said.append(buffer, static_cast<std::size_t>(got));
        }
    }
    return said.find("ready") != std::string::npos;
}

TEST_P(SessionEndTest, ASignalEndsTheProgramWhileItsWindowsThreadIsHeld) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addclose(&files, out[0]);
    std::string path = QMV_SESSION_END_PROBE;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    // With its own write end left open, the test would never see the end of the pipe if the probe
    // died early.
    close(out[1]);
    ASSERT_EQ(spawned, 0);
    const bool ready = WaitReady(out[0]);
    close(out[0]);

    kill(pid, GetParam().Signal);
    const auto sent = Clock::now();
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           Clock::now() - sent < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto after =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
    // A probe still running is killed and reaped before the assertions, since a failing ASSERT
    // returns at once and would leave the process behind.
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ready) << "the probe started";
    ASSERT_EQ(ended, pid) << "the probe ended within 20 s";
    // A normal exit fails here whatever its code: the process has to die of the signal it was
    // sent.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().Signal)
        << "ended with status " << status;
    const auto patience = std::chrono::milliseconds(SessionEndPatience).count();
    // The clock starts just after kill returns, so the measured time can fall a little short of
    // the probe's own wait; 100 ms allow for that.
    EXPECT_GE(after, patience - 100) << "ms: the window's thread had its time";
    EXPECT_LT(after, patience + 5000) << "ms from the signal to the end";
}

const TSessionEndCase SessionEndCases[] = {
    {"SessionEnded", SIGTERM},
    {"TerminalClosed", SIGHUP},
};

std::string SessionEndName(const ::testing::TestParamInfo<TSessionEndCase>& end) {
    return end.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndTest, ::testing::ValuesIn(SessionEndCases),
                         SessionEndName);

} // namespace
