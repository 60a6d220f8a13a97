#include "ProgramExit.h"

#include "ProgramName.h"

#include <cstdio>

int Fail(ExitStatus Status, const std::string& Message) {
    std::fprintf(stderr, "%s: %s\n", platform::ProgramName(), Message.c_str());
    return Status;
}
