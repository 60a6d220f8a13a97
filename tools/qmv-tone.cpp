// qmv-tone: the command-line front of the tone generator. Writes the tone as a WAV file (-o, or
// standard output for "-o -") or plays it (--play).

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <unistd.h>
#include <variant>
#include <vector>

#include "Exceptions.h"
#include "FileReplacement.h"
#include "ProgramExit.h"
#include "ToneOptions.h"
#include "Tonegen.h"

namespace {

volatile std::sig_atomic_t StopRequested = 0;

extern "C" void RequestStop(int) {
    StopRequested = 1;
}

// Blocks SIGINT and SIGTERM and lets them only raise StopRequested. Called before the sound
// output starts its threads, so that they inherit the mask and the signal reaches the main thread
// while it waits, and so that the output finds a handler in place and leaves it alone.
void CatchStopSignals(sigset_t& waiting) {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGTERM);
}

void WaitForStopSignal(const sigset_t& waiting) {
    while (StopRequested == 0) {
        sigsuspend(&waiting);
    }
}

// Writes the image, tail included, as one replacement of the file (standard output for "-").
// False with the reason when there is no image or the file cannot be written.
bool WriteImage(const TToneGen& tone, const std::string& path, std::string& reason) {
    if (tone.GetDataBuffer() == nullptr) {
        reason = "the tone has no image";
        return false;
    }
    try {
        platform::ReplaceFile(path, tone.GetDataBuffer(),
                              static_cast<std::size_t>(tone.GetDataSize()),
                              platform::FileReplacement::Dash::StandardOutput);
    } catch (const std::system_error& error) {
        reason = error.code().message();
        return false;
    }
    return true;
}

int Run(const ToneRequest& request) {
    sigset_t waiting;
    const bool looping = request.Play && request.Loop;
    if (looping) {
        CatchStopSignals(waiting);
    }
    TToneGen tone(nullptr);
    for (const ToneSetting& setting : request.Settings) {
        if (const std::optional<std::string> error = setting(tone)) {
            return Fail(ExitUsage, *error);
        }
    }
    try {
        if (request.OutputFile) {
            if (request.Envelope) {
                tone.PrepareADSR();
            } else {
                tone.Prepare();
            }
            std::string reason;
            if (!WriteImage(tone, *request.OutputFile, reason)) {
                return Fail(ExitFailed,
                            request.OutputFile == "-"
                                ? "cannot write to standard output: " + reason
                                : "cannot write '" + *request.OutputFile + "': " + reason);
            }
        }
        if (request.Play) {
            tone.SetAsync(tgFalse);
            if (request.Envelope) {
                tone.PlayADSR();
            } else {
                tone.Play();
            }
            if (looping) {
                WaitForStopSignal(waiting);
                tone.Stop();
            }
        }
    } catch (const platform::Exception& error) {
        return Fail(ExitFailed, std::string("cannot build the tone: ") + error.what());
    }
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::variant<ToneRequest, std::string> parsed = ParseToneArguments(args);
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
        return Fail(ExitUsage, *error + " (see --help)");
    }
    const ToneRequest& request = std::get<ToneRequest>(parsed);
    if (request.Help) {
        std::fputs(ToneUsage().c_str(), stdout);
        return ExitDone;
    }
    if (request.Version) {
        std::puts("qmv-tone " QMV_VERSION);
        return ExitDone;
    }
    if (!request.OutputFile && !request.Play) {
        return Fail(ExitUsage, "nothing to do: give -o FILE or --play (see --help)");
    }
    return Run(request);
}
