#include "SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

void OnSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing but a write is safe here; the window's thread does the rest.
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &number, 1);
}

} // namespace

void KeepWorkAtSessionEnd(std::function<void()> keepWork) {
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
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
