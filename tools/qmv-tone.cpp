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
#include "ToneOptions.h"
#include "Tonegen.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

volatile std::sig_atomic_t StopRequested = 0;

extern "C" void RequestStop(int) {
    StopRequested = 1;
}

int Fail(int Code, const std::string& Message) {
    std::fprintf(stderr, "qmv-tone: %s\n", Message.c_str());
    return Code;
}

// Blocks SIGINT and SIGTERM and lets them only raise StopRequested. Called before the sound
// output starts its threads, so that they inherit the mask and the signal reaches the main thread
// while it waits, and so that the output finds a handler in place and leaves it alone.
void CatchStopSignals(sigset_t& Waiting) {
    struct sigaction Action {};
    Action.sa_handler = RequestStop;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
    sigset_t Blocked;
    sigemptyset(&Blocked);
    sigaddset(&Blocked, SIGINT);
    sigaddset(&Blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &Blocked, &Waiting);
    sigdelset(&Waiting, SIGINT);
    sigdelset(&Waiting, SIGTERM);
}

void WaitForStopSignal(const sigset_t& Waiting) {
    while (StopRequested == 0) {
        sigsuspend(&Waiting);
    }
}

// Writes the image, tail included, as one replacement of the file (standard output for "-").
// False with the reason when there is no image or the file cannot be written.
bool WriteImage(const TToneGen& Tone, const std::string& Path, std::string& Reason) {
    if (Tone.GetDataBuffer() == nullptr) {
        Reason = "the tone has no image";
        return false;
    }
    try {
        platform::ReplaceFile(Path, Tone.GetDataBuffer(),
                              static_cast<std::size_t>(Tone.GetDataSize()),
                              platform::FileReplacement::Dash::StandardOutput);
    } catch (const std::system_error& Error) {
        Reason = Error.code().message();
        return false;
    }
    return true;
}

int Run(const ToneRequest& Request) {
    sigset_t Waiting;
    const bool Looping = Request.Play && Request.Loop;
    if (Looping) {
        CatchStopSignals(Waiting);
    }
    TToneGen Tone(nullptr);
    for (const ToneSetting& Setting : Request.Settings) {
        if (const std::optional<std::string> Error = Setting(Tone)) {
            return Fail(ExitUsage, *Error);
        }
    }
    try {
        if (Request.OutputFile) {
            if (Request.Envelope) {
                Tone.PrepareADSR();
            } else {
                Tone.Prepare();
            }
            std::string Reason;
            if (!WriteImage(Tone, *Request.OutputFile, Reason)) {
                return Fail(ExitFailed,
                            Request.OutputFile == "-"
                                ? "cannot write to standard output: " + Reason
                                : "cannot write '" + *Request.OutputFile + "': " + Reason);
            }
        }
        if (Request.Play) {
            Tone.SetAsync(tgFalse);
            if (Request.Envelope) {
                Tone.PlayADSR();
            } else {
                Tone.Play();
            }
            if (Looping) {
                WaitForStopSignal(Waiting);
                Tone.Stop();
            }
        }
    } catch (const platform::Exception& Error) {
        return Fail(ExitFailed, std::string("cannot build the tone: ") + Error.what());
    }
    return ExitDone;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> Args(argv + 1, argv + argc);
    std::variant<ToneRequest, std::string> Parsed = ParseToneArguments(Args);
    if (const std::string* Error = std::get_if<std::string>(&Parsed)) {
        return Fail(ExitUsage, *Error + " (see --help)");
    }
    const ToneRequest& Request = std::get<ToneRequest>(Parsed);
    if (Request.Help) {
        std::fputs(ToneUsage().c_str(), stdout);
        return ExitDone;
    }
    if (Request.Version) {
        std::puts("qmv-tone " QMV_VERSION);
        return ExitDone;
    }
    if (!Request.OutputFile && !Request.Play) {
        return Fail(ExitUsage, "nothing to do: give -o FILE or --play (see --help)");
    }
    return Run(Request);
}
