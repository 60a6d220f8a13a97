/*
 * Once open, the file is checked and read through that one descriptor, so a rename at the path
 * cannot swap it midway. ReadRegularFile takes the file's state with fstat, has ReadAll fetch the
 * bytes, then takes the state again; if the two differ, the loop starts over from the first byte.
 * Refusals leave as EFileRefused, and TDescriptor closes the descriptor on each way out.
 */
#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads of a file that keeps changing under the reader before the last one is taken as it is.
constexpr int MaxReads = 4;

class TDescriptor {
  public:
    explicit TDescriptor(int fd) : FFd(fd) {}
    ~TDescriptor() {
        if (FFd >= 0) {
            close(FFd);
        }
    }
    // Copies are ruled out because two owners would close the same number twice, the second time
    // perhaps another file's.
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }

  private:
    int FFd;
};

[[noreturn]] void CannotRead(const std::string& path, int error) {
    throw EFileRefused("cannot read '" + path + "': " + std::strerror(error));
}

// The change time counts too: a program can set the modification time back after a write, but
// doing so moves the change time.
bool SameVersion(const struct stat& before, const struct stat& after) {
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec &&
           before.st_ctim.tv_sec == after.st_ctim.tv_sec &&
           before.st_ctim.tv_nsec == after.st_ctim.tv_nsec;
}

// The bytes from the start of fd up to its end, or up to one byte past limitBytes.
std::string ReadAll(int fd, const std::string& path, std::size_t limitBytes, std::size_t size) {
    std::string bytes;
    // One byte more than the size the file has: a read that fills it tells the file grew.
    bytes.resize(std::min(size, limitBytes) + 1);
    std::size_t have = 0;
    for (;;) {
        // A full buffer either holds limitBytes + 1 bytes, enough for the caller to refuse the
        // file, or doubles up to that cap: from size 0 it goes 1, 2, 4 and so on.
        if (have == bytes.size()) {
            if (have > limitBytes) {
                break;
            }
            bytes.resize(std::min(bytes.size() * 2, limitBytes + 1));
        }
        // The explicit offset leaves the descriptor's position alone, so a repeated ReadAll starts
        // at byte 0 without a seek.
        const ssize_t got =
            pread(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            CannotRead(path, errno);
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

} // namespace

std::string LargerThanText(const std::string& path, std::size_t limitBytes) {
    constexpr std::size_t megabyte = std::size_t{1} << 20;
    // Adding megabyte - 1 rounds up: 1048577 bytes give 2, 1048576 give 1.
    return path + " is larger than " + std::to_string((limitBytes + megabyte - 1) / megabyte) +
           " MB";
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limitBytes,
                                           TLinkRule links) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                      (links == TLinkRule::Refuse ? O_NOFOLLOW : 0);
    const TDescriptor fd(open(path.c_str(), flags));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        if (errno == ELOOP && links == TLinkRule::Refuse) {
            throw EFileRefused(path + " is not a regular file");
        }
        // A FIFO or device the process may not open is still no file to read.
        const int error = errno;
        // The copy in error keeps the open's reason, since stat may set errno itself.
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            throw EFileRefused(path + " is not a regular file");
        }
        CannotRead(path, error);
    }
    std::string bytes;
    for (int read = 0; read < MaxReads; ++read) {
        struct stat before {};
        if (fstat(fd.Get(), &before) != 0) {
            CannotRead(path, errno);
        }
        if (!S_ISREG(before.st_mode)) {
            throw EFileRefused(path + " is not a regular file");
        }
        if (static_cast<std::size_t>(before.st_size) > limitBytes) {
            throw EFileRefused(LargerThanText(path, limitBytes));
        }
        bytes = ReadAll(fd.Get(), path, limitBytes, static_cast<std::size_t>(before.st_size));
        if (bytes.size() > limitBytes) {
            throw EFileRefused(LargerThanText(path, limitBytes));
        }
        struct stat after {};
        if (fstat(fd.Get(), &after) != 0) {
            CannotRead(path, errno);
        }
        // The length must match too: a /proc file may report size 0 yet yield bytes, so it is read
        // MaxReads times and the last result returned.
        if (SameVersion(before, after) && bytes.size() == static_cast<std::size_t>(after.st_size)) {
            break;
        }
    }
    return bytes;
}

} // namespace platform
