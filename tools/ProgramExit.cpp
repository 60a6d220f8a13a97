/*
 * Prints an error behind the program's name and returns the status given to it.
 */
#include "ProgramExit.h"

#include "ProgramName.h"

#include <cstdio>

int Fail(ExitStatus status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", platform::ProgramName(), message.c_str());
    return status;
}
