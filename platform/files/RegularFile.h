#pragma once
// The one way the programs read a file they are given from outside (a song, a recovery copy, a
// MIDI file, a name on the command line or dropped on the window): whole, once, within a size
// limit, and only when it is a regular file. The open never blocks (O_NONBLOCK: a FIFO with no
// writer would hold the caller for good) and the descriptor never reaches a child (O_CLOEXEC);
// the kind and the size are taken from the open file (fstat), so that what was checked is what
// is read. A file that changes while it is read (its size or time of change differs after the
// read) is read again, a few times at most, so that a reader gets one version of it whole when
// it is replaced by a rename, as the programs' own saves replace a file.

#include "Exceptions.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// A file refused before or while it is read: "PATH is not a regular file", "PATH is larger than
// N MB", "cannot read 'PATH': REASON".
class EFileRefused : public Exception {
  public:
    using Exception::Exception;
};

// What a symbolic link at the path itself is to the reader.
enum class TLinkRule {
    Follow, // read the file the link points to
    Refuse, // a link is not a regular file (O_NOFOLLOW): for files in a folder of our own
};

// The whole bytes of the regular file at path, at most limitBytes of them; nothing when the path
// names no file (ENOENT, ENOTDIR), for readers to which a missing file is an empty one. Raises
// EFileRefused for anything else: a folder, a FIFO, a device, a socket, a link under
// TLinkRule::Refuse, a file over the limit, or a failing open or read (EACCES, EIO).
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limitBytes,
                                           TLinkRule links = TLinkRule::Follow);

// The message for a file over limitBytes: "PATH is larger than N MB" (N whole megabytes, 2^20
// bytes each, rounded up).
std::string LargerThanText(const std::string& path, std::size_t limitBytes);

} // namespace platform
