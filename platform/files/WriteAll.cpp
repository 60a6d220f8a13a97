/*
 * Loops over write, moving past what each call took; EINTR merely repeats the call, and size 0
 * succeeds without one.
 */
#include "WriteAll.h"

#include <cerrno>

#include <unistd.h>

namespace platform {

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* next = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, next, size);
        if (done > 0) {
            next += done;
            size -= static_cast<std::size_t>(done);
        } else if (done == 0) {
            // A zero return sets no errno of its own.
            errno = ENOSPC;
            return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace platform
