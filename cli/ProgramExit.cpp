/*
 * Reports on standard error, with Fail handing the status back for main to return.
 */
#include "ProgramExit.h"

#include "ProgramName.h"

#include <cstdio>

void Say(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", platform::ProgramName(), message.c_str());
}

int Fail(ExitStatus status, const std::string& message) {
    Say(message);
    return status;
}
