#pragma once
// What the fault tests share: a private temporary folder, whole-file reads and writes, and a
// child process in which a fault can be set up that must not touch the test process itself (a
// file size limit, a private mount, an unprivileged user, an audio driver chosen before the
// output first opens), watched so that a hang or a runaway allocation ends the child rather than
// the machine.

#include "TempFolder.h"

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace faults {

using ::TempFolder;

// The whole file, or nothing when it cannot be opened.
std::optional<std::string> ReadFile(const std::string& path);
// Replaces the file's contents; false when that fails.
bool WriteFile(const std::string& path, const std::string& bytes);
// The names in a folder, "." and ".." left out.
std::set<std::string> ListFolder(const std::string& path);

struct ChildLimits {
    std::chrono::seconds Time{60};
    long MaxResidentMb = 1536;
};

// How a child ended. report is what the child's body returned, handed back through a pipe.
struct ChildOutcome {
    bool Exited = false; // ended by returning from its body (exit code below)
    int ExitCode = -1;
    int Signal = 0;           // the signal that ended it, when it did not exit
    bool OutOfTime = false;   // killed for passing limits.time
    bool OutOfMemory = false; // killed for passing limits.maxResidentMb
    long PeakResidentMb = 0;  // largest resident size seen while it ran
    double Seconds = 0;       // how long it ran
    std::string Report;
};

// Runs body in a forked child and waits for it, killing it at the limits. The child leaves with
// exit code 0 and body's result as its report; an exception escaping body becomes the report
// "exception: <what>" with exit code 3.
ChildOutcome RunInChild(const std::function<std::string()>& body, ChildLimits limits = {});

// In a child: gives up root for the "nobody" user, so that file permissions apply to it; true
// when the process now runs unprivileged.
bool DropRootInChild();

} // namespace faults
