#pragma once
// Writing a whole buffer to a file descriptor.

#include <cstddef>

namespace platform {

// Writes size bytes from data to fd, going on after short writes and signals, so that true
// always means that every byte was handed to the system. False on any other failure, with errno
// telling why (ENOSPC for a write that stored nothing).
bool WriteAll(int fd, const void* data, std::size_t size);

} // namespace platform
