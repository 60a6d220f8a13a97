#pragma once
// A private JACK server for one test or benchmark (jackd with the dummy driver, no sound card),
// under a name no other server runs under, that this process's clients are pointed at through
// JACK_DEFAULT_SERVER, so that nothing touches another server. Started and ended by its owner;
// the destructor ends it at the latest. And a MIDI keyboard of the test's own: a JACK client with
// one MIDI output port that sends the bytes it is given, each packet as one event.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TJackServer {
  public:
    // Names that tests take turns with. libjack keeps a registry of eight servers, and the entry
    // of a server that was killed is only reclaimed by a server of the same name: a few names
    // used again and again never fill it, where a new name per test would after eight kills.
    static constexpr int NameCount = 6;

    TJackServer() {
        setenv("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
    }
    ~TJackServer() {
        Stop();
        if (FLock >= 0) {
            close(FLock);
        }
    }
    TJackServer(const TJackServer&) = delete;
    TJackServer& operator=(const TJackServer&) = delete;

    // The server's name, as JACK_DEFAULT_SERVER now holds it.
    const std::string& Name() const { return FName; }

    // Starts jackd under the name it had before, or else the first name no other test holds and
    // no server runs under (waiting for one while all are taken), points JACK_DEFAULT_SERVER at
    // it and waits until a client can open, 10 s at most.
    bool Start() {
        Stop();
        if (!FName.empty() && StartAs(FName)) {
            return true;
        }
        // Tests run side by side (ctest -j) may hold every name for a while: wait for one.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        while (std::chrono::steady_clock::now() < limit) {
            for (int k = 0; k < NameCount; ++k) {
                const std::string name = "qmv-test-" + std::to_string(k);
                if (name == FName || !Lock(name)) {
                    continue;
                }
                if (!Answers(name) && StartAs(name)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Ends the server as a user does (SIGTERM), so that it leaves no trace, and reaps it.
    void Stop() { End(SIGTERM); }
    // Ends the server at once (SIGKILL), as a crash would, and reaps it.
    void Kill() { End(SIGKILL); }

  private:
    static void Quiet(const char*) {}

    // Takes the name for this process alone, among the processes of the tests: a lock of the
    // file system (flock) that ends with the process, however it ends. Two tests starting a
    // server of one name at once would otherwise both find the winner's server answering.
    bool Lock(const std::string& name) {
        const char* folder = std::getenv("TMPDIR");
        const std::string path =
            std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/" + name + ".lock";
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        if (FLock >= 0) {
            close(FLock);
        }
        FLock = fd;
        return true;
    }

    static bool Answers(const std::string& name) {
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr);
        if (probe != nullptr) {
            jack_client_close(probe);
        }
        return probe != nullptr;
    }

    bool Exited() {
        int status = 0;
        if (FPid > 0 && waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
        }
        return FPid <= 0;
    }

    bool StartAs(const std::string& name) {
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        // No realtime scheduling; synchronous mode and a client timeout long enough for a busy
        // machine, so that a client late in a cycle (tests run side by side) loses no events.
        std::vector<std::string> words{"jackd", "-n",    name, "-r",    "-S", "-t",  "10000",
                                       "-d",    "dummy", "-r", "48000", "-p", "1024"};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&FPid, "jackd", &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0) {
            FPid = -1;
            return false;
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A server of that name running already makes this one give up at once.
            if (Exited()) {
                return false;
            }
            if (Answers(name) && !Exited()) {
                FName = name;
                return true;
            }
        }
        Kill();
        return false;
    }

    void End(int signal) {
        if (FPid <= 0) {
            return;
        }
        kill(FPid, signal);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
    }

    std::string FName;
    pid_t FPid = -1;
    int FLock = -1;
};

class TJackKeyboard {
  public:
    explicit TJackKeyboard(const std::string& name, const std::string& port = "keys") {
        // A server busy with tests run side by side may fail an open now and then (JackFailure |
        // JackServerFailed), a sanitizer build's run for seconds; the editor tries again every
        // second, and so does the keyboard.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        do {
            jack_status_t status{};
            FClient = jack_client_open(name.c_str(), JackNoStartServer, &status);
            FStatus = static_cast<int>(status);
            if (FClient == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        } while (FClient == nullptr && std::chrono::steady_clock::now() < limit);
        if (FClient == nullptr) {
            return;
        }
        FPort =
            jack_port_register(FClient, port.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(FClient, Process, this);
        jack_activate(FClient);
    }
    ~TJackKeyboard() { Close(); }
    TJackKeyboard(const TJackKeyboard&) = delete;
    TJackKeyboard& operator=(const TJackKeyboard&) = delete;

    bool IsOpen() const { return FClient != nullptr && FPort != nullptr; }
    // What jack_client_open said (jack_status_t), for a failure's message.
    int OpenStatus() const { return FStatus; }
    void Close() {
        if (FClient != nullptr) {
            jack_client_close(FClient);
        }
        FClient = nullptr;
        FPort = nullptr;
    }
    // The port's full name, "client:port".
    std::string PortName() const { return FPort != nullptr ? jack_port_name(FPort) : ""; }
    // The ports this one is connected to.
    int Connections() const { return FPort != nullptr ? jack_port_connected(FPort) : 0; }

    // Sends bytes as one event in the next process cycle.
    void Send(std::vector<std::uint8_t> bytes) {
        const std::lock_guard<std::mutex> lock(FMutex);
        FPending.push_back(std::move(bytes));
    }
    void NoteOn(int key, int velocity = 100, int channel = 0) {
        Send({static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
              static_cast<std::uint8_t>(velocity)});
    }
    void NoteOff(int key, int channel = 0) {
        Send({static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 64});
    }
    void Control(int number, int value, int channel = 0) {
        Send({static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number),
              static_cast<std::uint8_t>(value)});
    }
    // The steady-clock time (ns) of the cycle that last sent events.
    std::int64_t LastSentNs() const { return FLastSentNs.load(); }

  private:
    static int Process(jack_nframes_t frames, void* self) {
        auto& keyboard = *static_cast<TJackKeyboard*>(self);
        void* buffer = jack_port_get_buffer(keyboard.FPort, frames);
        jack_midi_clear_buffer(buffer);
        std::unique_lock<std::mutex> lock(keyboard.FMutex, std::try_to_lock);
        if (!lock.owns_lock() || keyboard.FPending.empty()) {
            return 0;
        }
        jack_nframes_t at = 0;
        for (const std::vector<std::uint8_t>& bytes : keyboard.FPending) {
            {
                jack_midi_event_write(buffer, std::min(at++, frames - 1), bytes.data(),
                                      bytes.size());
            }
        }
        keyboard.FPending.clear();
        keyboard.FLastSentNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
        return 0;
    }

    jack_client_t* FClient = nullptr;
    jack_port_t* FPort = nullptr;
    std::mutex FMutex;
    std::vector<std::vector<std::uint8_t>> FPending;
    std::atomic<std::int64_t> FLastSentNs{0};
    int FStatus = 0;
};
