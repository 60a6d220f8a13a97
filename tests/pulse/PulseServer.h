#pragma once
// A private PulseAudio server for one test: a null sink at the device's own format (so nothing is
// resampled; or none, for a bare server), a socket, runtime folder and home of its own under the
// test's folder, and a recorder of the sink's monitor. This process's clients are pointed at it.
// Every process started here is ended by its id, at the latest by the destructor.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pulsetest {

// A child process started from argv, its standard output going to a file (or /dev/null).
class Process {
  public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { End(); }

    bool Start(const std::vector<std::string>& argv, const std::string& out = "/dev/null");
    bool Running();
    void Signal(int signal) const;
    // Waits for the process to exit by itself until limit; its exit code, or nullopt.
    std::optional<int> Wait(std::chrono::milliseconds limit);
    // Ends it (thawed first, then SIGKILL) and reaps it.
    void End();
    pid_t Id() const { return FPid; }

  private:
    pid_t FPid = -1;
};

// Runs argv to its end (10 s at most); its exit code, or -1.
int Run(const std::vector<std::string>& argv, const std::string& out = "/dev/null");

class PulseServer {
  public:
    // Lays out the server's folders under folder and points this process's clients (and their
    // children) at its socket. Nothing runs yet.
    explicit PulseServer(const std::filesystem::path& folder);

    // Starts the server and waits until it answers, a few seconds at most; a bare server has no
    // sink (and so no source either).
    bool Start();
    bool StartBare();
    // Loads the null sink into a running server and makes it the default, or unloads it (streams
    // on it are ended, as when a headset that was the only output goes).
    bool AddSink() const;
    bool RemoveSink() const;
    // Ends the server at once, frozen or not.
    void Kill();
    void Freeze() const;
    void Thaw() const;

    // Plays a little silence through the server's own player: the null sink takes its time
    // with the first stream it ever sees, and the tests' streams should not be that one.
    bool Warm() const;

    // "RUNNING", "IDLE", "SUSPENDED" ... of the null sink, and the number of playing streams.
    std::string SinkState() const;
    int SinkInputs() const;
    std::string Log() const;
    const std::filesystem::path& Folder() const { return FFolder; }

  private:
    bool Launch(const std::filesystem::path& script);
    std::string Query(const std::vector<std::string>& argv) const;

    std::filesystem::path FFolder;
    std::filesystem::path FSocket;
    Process FServer;
};

// Records the null sink's monitor (s16le, 2 channels, 96000 Hz) to a file until stopped, asking
// the server for latencyMs, or for nothing (the server's default, as a desktop recorder runs:
// the sink then takes sound in bursts seconds apart) when it is 0.
class Recorder {
  public:
    explicit Recorder(const std::filesystem::path& file, int latencyMs = 100)
        : FFile(file), FLatencyMs(latencyMs) {}
    bool Start();
    // Stops recording and returns the samples recorded, interleaved left, right.
    std::vector<std::int16_t> Stop();

  private:
    std::filesystem::path FFile;
    int FLatencyMs;
    Process FProcess;
};

// Counts the playing streams that the server makes and removes, from its own event list.
class StreamEvents {
  public:
    explicit StreamEvents(const std::filesystem::path& file) : FFile(file) {}
    bool Start();
    int Made() const { return Count("'new' on sink-input"); }
    int Removed() const { return Count("'remove' on sink-input"); }

  private:
    int Count(const std::string& event) const;
    std::filesystem::path FFile;
    Process FProcess;
};

// A sustained load: one busy loop per core, each moving memory (copying between two buffers larger
// than the caches), so that the cores and the memory bus are both busy, for as long as it lives.
class BusyLoops {
  public:
    explicit BusyLoops(unsigned count);
    ~BusyLoops();

  private:
    std::vector<pid_t> FPids;
};

} // namespace pulsetest
