#pragma once
// How the command-line programs end: one set of exit statuses, and one way to say why they fail
// (or anything else they say on standard error).

#include <string>

// What a program's exit status says; --help and each manual page list the same three.
enum ExitStatus : int {
    ExitDone = 0,   // done
    ExitFailed = 1, // the input could not be read, the output not made or the file not written
    ExitUsage = 2,  // a malformed command line
};

// Prints "program: message" on standard error, the program named as it was started.
void Say(const std::string& message);

// Says message and returns status, for main to return.
int Fail(ExitStatus status, const std::string& message);
