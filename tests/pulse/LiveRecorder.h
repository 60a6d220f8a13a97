/*
 * Start launches parec and a thread that drains its output until the pipe ends, adding to FSamples
 * and FArrivals. Stop kills parec, which ends the pipe and with it the thread, and then joins the
 * thread. Nothing locks the two vectors, so ArrivalOf and Recorded are for use after Stop.
 */
#pragma once
// A recorder of the null sink's monitor whose samples arrive through a pipe, each read stamped
// with the time it came, so that a test can tell when a frame reached the monitor.

#include "Recording.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pulsetest {

class LiveRecorder {
  public:
    // Asks the server for latencyMs, or for its default when it is 0.
    explicit LiveRecorder(int latencyMs) : FLatencyMs(latencyMs) {}
    bool Start() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicate on standard output does not inherit the close-on-exec flag, so it is the
        // pipe end that parec keeps.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const std::string latency = "--latency-msec=" + std::to_string(FLatencyMs);
        std::vector<const char*> argv = {"parec",          "--raw",        "--device=out.monitor",
                                         "--format=s16le", "--rate=96000", "--channels=2"};
        if (FLatencyMs > 0) {
            argv.push_back(latency.c_str());
        }
        argv.push_back(nullptr);
        const int result = posix_spawnp(&FPid, "parec", &actions, nullptr,
                                        const_cast<char* const*>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        // If the parent kept its write end, the reader would not see the pipe end when parec dies,
        // and Stop would hang in join.
        close(fds[1]);
        FFd = fds[0];
        if (result != 0) {
            return false;
        }
        FReader = std::thread([this] { Read(); });
        return true;
    }
    ~LiveRecorder() { Stop(); }
    void Stop() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
        if (FReader.joinable()) {
            FReader.join();
        }
        // Closed after the join, because the reader uses the descriptor until it returns.
        if (FFd >= 0) {
            close(FFd);
            FFd = -1;
        }
    }
    // When the frame numbered frame had arrived.
    std::chrono::steady_clock::time_point ArrivalOf(std::size_t frame) const {
        // An entry holds the running total of frames after one read, and frames are numbered from
        // 0. With totals of 100 and 250, frame 99 gets the first time and frame 100 the second.
        for (const auto& [frames, when] : FArrivals) {
            if (frames > frame) {
                return when;
            }
        }
        // A frame that never arrived compares later than every real arrival.
        return std::chrono::steady_clock::time_point::max();
    }
    const Samples& Recorded() const { return FSamples; }

  private:
    void Read() {
        std::vector<std::int16_t> buffer(4096);
        for (;;) {
            const ssize_t got = read(FFd, buffer.data(), buffer.size() * 2);
            if (got <= 0) {
                return;
            }
            const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
            FSamples.insert(FSamples.end(), buffer.begin(), buffer.begin() + got / 2);
            FArrivals.emplace_back(Frames(FSamples), now);
        }
    }
    int FLatencyMs;
    pid_t FPid = -1;
    int FFd = -1;
    std::thread FReader;
    Samples FSamples;
    std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> FArrivals;
};

} // namespace pulsetest
