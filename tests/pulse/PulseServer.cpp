/*
 * Runs the PulseAudio daemon and its command-line tools as child processes and reads their results
 * back from files. Process holds one child by its pid, -1 meaning none, and the server, the
 * recorder, the event list and Run all stand on it; BusyLoops forks children of its own. A
 * PulseServer has to be constructed before any tool runs, because its constructor sets the
 * environment through which the tools find the socket. Launch then polls until the daemon answers.
 */
#include "PulseServer.h"

#include "RawSamples.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp, so children inherit the variables that the PulseServer constructor sets.
extern char** environ;

namespace pulsetest {

namespace {

using namespace std::chrono_literals;

void SetEnv(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}

} // namespace

// True means only that the child was spawned, not that it is ready or will succeed; a child still
// held from an earlier call is ended first. argv needs at least the program's name, which is
// looked up on the PATH.
bool Process::Start(const std::vector<std::string>& argv, const std::string& out) {
    End();
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating gives each run an empty file, so a reader never sees an earlier run's output.
    // Only standard output is redirected; errors still go where the test's own do.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int result = posix_spawnp(&FPid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        FPid = -1;
    }
    return result == 0;
}

// Not const, because finding the child gone also reaps it. Its exit code is dropped here, so a
// later Wait returns nullopt. A stopped child still counts as running, since waitpid is not asked
// to report stops.
bool Process::Running() {
    if (FPid <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return false;
    }
    return true;
}

void Process::Signal(int signal) const {
    if (FPid > 0) {
        kill(FPid, signal);
    }
}

// Polls every 5 ms. nullopt means either that there was no child or that the limit passed; in the
// second case the child is still held and goes on running.
std::optional<int> Process::Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (FPid > 0) {
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            // A child killed by a signal is reported the way a shell does it: SIGKILL, 9, gives
            // 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > end) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

void Process::End() {
    if (FPid <= 0) {
        return;
    }
    kill(FPid, SIGCONT);
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    // Once reaped, the pid may be given to another process, so it must not be signalled again.
    FPid = -1;
}

int Run(const std::vector<std::string>& argv, const std::string& out) {
    // The local Process kills a command that overruns the limit as it goes out of scope.
    Process process;
    if (!process.Start(argv, out)) {
        return -1;
    }
    return process.Wait(10s).value_or(-1);
}

// The environment is changed for the whole process and not restored, so the server constructed
// last is the one that clients find.
PulseServer::PulseServer(const std::filesystem::path& folder) : FFolder(folder) {
    std::filesystem::create_directories(FFolder / "runtime");
    std::filesystem::create_directories(FFolder / "home");
    FSocket = FFolder / "native";
    const std::string protocol =
        "load-module module-native-protocol-unix auth-anonymous=1 socket=" + FSocket.string() +
        "\n";
    // The sink is loaded before the socket module, so it is already there when clients can
    // connect. The temporary stream closes, and so flushes, at the end of the statement.
    std::ofstream(FFolder / "server.pa")
        << "load-module module-null-sink sink_name=out format=s16le rate=96000 channels=2\n"
        << protocol << "set-default-sink out\n";
    std::ofstream(FFolder / "bare.pa") << protocol;
    // Clients never start a server of their own, whatever the machine's configuration says.
    std::ofstream(FFolder / "client.conf") << "autospawn = no\n";
    SetEnv("PULSE_SERVER", "unix:" + FSocket.string());
    SetEnv("PULSE_CLIENTCONFIG", (FFolder / "client.conf").string());
    SetEnv("PULSE_RUNTIME_PATH", (FFolder / "runtime").string());
    SetEnv("PULSE_STATE_PATH", (FFolder / "home").string());
    SetEnv("XDG_RUNTIME_DIR", (FFolder / "runtime").string());
    SetEnv("HOME", (FFolder / "home").string());
    unsetenv("SDL_AUDIODRIVER"); // the output's own choice of driver is part of what is tested
    unsetenv("DISPLAY");
}

bool PulseServer::Start() {
    return Launch(FFolder / "server.pa");
}

bool PulseServer::StartBare() {
    return Launch(FFolder / "bare.pa");
}

bool PulseServer::AddSink() const {
    return Run({"pactl", "load-module", "module-null-sink", "sink_name=out", "format=s16le",
                "rate=96000", "channels=2"}) == 0 &&
           Run({"pactl", "set-default-sink", "out"}) == 0;
}

bool PulseServer::RemoveSink() const {
    return Run({"pactl", "unload-module", "module-null-sink"}) == 0;
}

bool PulseServer::Launch(const std::filesystem::path& script) {
    std::error_code ignored;
    // A server ended by SIGKILL leaves its socket file behind, and the loop below would take that
    // for the new server's.
    std::filesystem::remove(FSocket, ignored);
    // Staying in the foreground keeps the daemon under the pid that FServer holds, so Running,
    // Freeze and Kill reach it.
    if (!FServer.Start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                        "--use-pid-file=no", "--system=no",
                        "--log-target=file:" + (FFolder / "server.log").string(), "-F",
                        script.string()})) {
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        if (!FServer.Running()) {
            return false;
        }
        // The file can exist before the server answers, so a real request has to succeed too.
        if (std::filesystem::exists(FSocket) && Run({"pactl", "info"}) == 0) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void PulseServer::Kill() {
    FServer.Signal(SIGKILL); // not thawed first: a frozen server dies frozen
    FServer.End();
}

void PulseServer::Freeze() const {
    FServer.Signal(SIGSTOP);
}

void PulseServer::Thaw() const {
    FServer.Signal(SIGCONT);
}

bool PulseServer::Warm() const {
    const std::filesystem::path silence = FFolder / "silence.raw";
    {
        std::ofstream out(silence, std::ios::binary);
        // 96000 / 5 is 19200 frames, at 4 bytes each (two 16-bit channels) 76800 bytes. The inner
        // scope closes the file before pacat reads it.
        const std::vector<char> zeros(96000 / 5 * 4, 0); // 200 ms
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    return Run({"pacat", "--raw", "--format=s16le", "--rate=96000", "--channels=2",
                "--latency-msec=20", silence.string()}) == 0;
}

// A failed command and one that prints nothing both give an empty string, so SinkInputs reports 0
// for either.
std::string PulseServer::Query(const std::vector<std::string>& argv) const {
    const std::filesystem::path out = FFolder / "query.txt";
    if (Run(argv, out.string()) != 0) {
        return "";
    }
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PulseServer::SinkState() const {
    // "0	out	module-null-sink.c	s16le 2ch 96000Hz	IDLE"
    const std::string line = Query({"pactl", "list", "sinks", "short"});
    // The last tab precedes the state in the last line, so with several sinks the last one listed
    // is reported. For the line above, "IDLE\n" remains and is trimmed to "IDLE".
    const std::size_t tab = line.find_last_of('\t');
    if (tab == std::string::npos) {
        return "";
    }
    std::string state = line.substr(tab + 1);
    while (!state.empty() && (state.back() == '\n' || state.back() == ' ')) {
        state.pop_back();
    }
    return state;
}

int PulseServer::SinkInputs() const {
    std::istringstream lines(Query({"pactl", "list", "sink-inputs", "short"}));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.empty() ? 0 : 1;
    }
    return count;
}

std::string PulseServer::Log() const {
    std::ifstream in(FFolder / "server.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Recorder::Start() {
    std::vector<std::string> argv = {"parec",          "--raw",        "--device=out.monitor",
                                     "--format=s16le", "--rate=96000", "--channels=2"};
    if (FLatencyMs > 0) {
        argv.push_back("--latency-msec=" + std::to_string(FLatencyMs));
    }
    return FProcess.Start(argv, FFile.string());
}

std::vector<std::int16_t> Recorder::Stop() {
    // Let the monitor's last fragment reach the file before the recorder goes.
    std::this_thread::sleep_for(100ms);
    FProcess.End();
    return testfiles::ReadRawSamples(FFile);
}

bool StreamEvents::Start() {
    // Line by line, so that what has happened is in the file while the list runs.
    return FProcess.Start({"stdbuf", "-oL", "pactl", "subscribe"}, FFile.string());
}

// Reads the whole file anew at each call, so the count runs from Start and grows; compare two
// counts to see what happened between them.
int StreamEvents::Count(const std::string& event) const {
    std::ifstream in(FFile);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        count += line.find(event) != std::string::npos ? 1 : 0;
    }
    return count;
}

BusyLoops::BusyLoops(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Linux sends this when the thread that forked ends, so that thread has to last as
            // long as the load is wanted.
            prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test
            // Mapped, not allocated: the allocator of a forked copy of a threaded process may be
            // held by a thread that is not there.
            constexpr std::size_t kBytes = std::size_t{64} << 20;
            void* const map = mmap(nullptr, 2 * kBytes, PROT_READ | PROT_WRITE,
                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (map == MAP_FAILED) {
                // Skips the exit handlers and buffered output copied from the parent.
                _exit(1);
            }
            char* from = static_cast<char*>(map);
            char* to = from + kBytes;
            for (;;) {
                std::memcpy(to, from, kBytes);
                std::swap(from, to);
            }
        }
        if (pid > 0) {
            FPids.push_back(pid);
        }
    }
}

// All are signalled before any is waited for, so the load stops at once.
BusyLoops::~BusyLoops() {
    for (pid_t pid : FPids) {
        kill(pid, SIGKILL);
    }
    for (pid_t pid : FPids) {
        waitpid(pid, nullptr, 0);
    }
}

} // namespace pulsetest
