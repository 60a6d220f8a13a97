// A program with the editor's handling of SIGTERM and SIGHUP whose window's thread is held: it
// sleeps for ever in place of running its event loop, as a thread held in a library that waits on
// a server that hangs. Says "ready" on standard output once the handling is in place.

#include "SessionEnd.h"

#include <QGuiApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    const QGuiApplication application(argc, argv);
    KeepWorkAtSessionEnd([] {});
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        sleep(60); // a signal's handler ends a sleep early: held all the same
    }
}
