#include "SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};
// The first signal that came, for the deadline's thread.
volatile sig_atomic_t Received = 0;
sem_t Arrived;

void OnSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing but a write and a post is safe here; the window's thread does the rest.
    if (Received == 0) {
        Received = signal;
    }
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &number, 1);
    sem_post(&Arrived);
}

// A window's thread held elsewhere (in a library that waits on a server that hangs, in a file
// system that does not answer) never takes the notice: after SessionEndPatience the signal ends
// the editor all the same, the work kept or not.
void StartDeadline() {
    if (sem_init(&Arrived, 0, 0) != 0) {
        return;
    }
    std::thread([] {
        while (sem_wait(&Arrived) != 0 && errno == EINTR) {
        }
        std::this_thread::sleep_for(SessionEndPatience);
        const int number = Received;
        std::signal(number, SIG_DFL);
        raise(number);
    }).detach();
}

} // namespace

void KeepWorkAtSessionEnd(std::function<void()> keepWork) {
    if (SignalPipe[0] < 0) {
        if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        StartDeadline();
    }
    auto* notifier =
        new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [keepWork] {
        unsigned char number = 0;
        if (read(SignalPipe[0], &number, 1) != 1) {
            return;
        }
        keepWork();
        std::signal(number, SIG_DFL);
        raise(number);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, notifier,
                     [keepWork](QSessionManager&) { keepWork(); });
}
