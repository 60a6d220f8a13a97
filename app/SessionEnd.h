#pragma once
// SIGTERM and SIGHUP (a session that ends, a terminal that closes) and the session manager's
// request to save end the editor as those signals do by default, but only after keepWork has
// run on the window's thread, so that the song's recovery copy holds every change; the copy then
// stays for the next start. A window's thread that has not done so within SessionEndPatience
// of the signal (held elsewhere) is not waited for longer: the signal ends the editor then.

#include <chrono>
#include <functional>

inline constexpr std::chrono::seconds SessionEndPatience{3};

void KeepWorkAtSessionEnd(std::function<void()> keepWork);
