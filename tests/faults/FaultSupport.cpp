/*
 * Runs a test body in a forked child and carries its result back through a pipe, with small file
 * helpers beside it. While a reader thread drains the pipe, the parent polls the child's state,
 * memory and running time, and kills it once a limit is passed. The child's end closes the last
 * write end of the pipe, which lets the reader finish; only then is the outcome filled in.
 * Dropping root cannot be undone, so it belongs inside such a child.
 */
#include "FaultSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faults {

namespace {

constexpr uid_t NobodyId = 65534;

// The kernel gives VmRSS in kB, so 204800 becomes 200. A process that has gone, or has ended and
// awaits waitpid, has no such line and yields 0, which passes no limit.
long ResidentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6) / 1024;
        }
    }
    return 0;
}

// A pipe may take only part of the text, so the loop resumes at done. An interrupted write is
// retried; another error drops the rest.
void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && errno != EINTR) {
            return;
        }
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

} // namespace

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    // An empty file yields an empty string, not nullopt, since only a failed open is checked.
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so an error such as a full disk shows in the stream state tested
    // next.
    out.close();
    return static_cast<bool>(out);
}

std::set<std::string> ListFolder(const std::string& path) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

ChildOutcome RunInChild(const std::function<std::string()>& body, ChildLimits limits) {
    ChildOutcome outcome;
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        outcome.Report = "pipe failed";
        return outcome;
    }
    // Output still buffered at the fork would be copied into the child and printed a second time
    // when it exits.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        int code = 0;
        std::string report;
        try {
            report = body();
        } catch (const std::exception& error) {
            report = std::string("exception: ") + error.what();
            code = 3;
        }
        WriteAll(channel[1], report);
        close(channel[1]);
        // exit, not _exit: the sanitizers' leak check runs in the child too.
        std::exit(code);
    }
    // The parent's copy of the write end must go, or the reader would never see end of file and
    // the join below would hang.
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        outcome.Report = "fork failed";
        return outcome;
    }
    // The report is read as it comes, so that a long one cannot block the child on a full pipe.
    std::string report;
    std::thread reader([&] {
        char chunk[4096];
        ssize_t n = 0;
        while ((n = read(channel[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
            report.append(chunk, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
    });
    int status = 0;
    for (;;) {
        // WNOHANG keeps the wait from blocking, so the limits are checked about every 5 ms.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        const long resident = ResidentMb(child);
        outcome.PeakResidentMb = std::max(outcome.PeakResidentMb, resident);
        if (std::chrono::steady_clock::now() - start > limits.Time) {
            outcome.OutOfTime = true;
        } else if (resident > limits.MaxResidentMb) {
            outcome.OutOfMemory = true;
        }
        if (outcome.OutOfTime || outcome.OutOfMemory) {
            kill(child, SIGKILL);
            // This second wait reaps the killed child and puts the signal into status, giving
            // Exited false, ExitCode -1 and Signal 9.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The thread appends to report until end of file, so report may be read only after this join.
    reader.join();
    close(channel[0]);
    outcome.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.Exited = WIFEXITED(status);
    outcome.ExitCode = outcome.Exited ? WEXITSTATUS(status) : -1;
    outcome.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.Report = report;
    return outcome;
}

bool DropRootInChild() {
    if (geteuid() != 0) {
        return true;
    }
    // Groups go first and the user id last: once setuid has given up root, the process may no
    // longer change its groups.
    return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0 &&
           geteuid() == NobodyId;
}

} // namespace faults
