#include "ProgramName.h"

#include <cerrno>

namespace platform {

const char* ProgramName() {
    // The C library takes it from the command line before main runs, for every program alike.
    return program_invocation_short_name;
}

} // namespace platform
