#pragma once
// SIGTERM and SIGHUP (a session that ends, a terminal that closes) and the session manager's
// request to save end the editor as those signals do by default, but only after keepWork has
// run on the window's thread, so that the song's recovery copy holds every change; the copy then
// stays for the next start.

#include <functional>

void KeepWorkAtSessionEnd(std::function<void()> keepWork);
