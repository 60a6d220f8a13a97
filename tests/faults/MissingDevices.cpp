/*
 * Prepares a child process so that SDL finds no usable audio device, and captures and counts what
 * it then prints on standard error.
 */
#include "MissingDevices.h"

#include "SoundOutputProbe.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace faults {

void ChooseMissingDevice(const MissingDevice& device, const std::string& folder) {
    // An output already open, perhaps inherited through the fork, would keep its driver; closing
    // it makes the next open read the variables set here.
    platform::CloseSoundOutput();
    setenv("SDL_AUDIODRIVER", device.Driver, 1);
    if (device.DiskFileInMissingFolder) {
        setenv("SDL_DISKAUDIOFILE", (folder + "/missing/out.raw").c_str(), 1);
    }
}

void RedirectStderr(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The duplicate does not inherit O_CLOEXEC, so standard error stays open across an exec.
    dup2(fd, STDERR_FILENO);
    close(fd);
}

std::string NoDeviceLine() {
    return std::filesystem::read_symlink("/proc/self/exe").filename().string() +
           ": no audio device";
}

// When no line matches, *last keeps its previous value.
int CountLines(const std::string& text, const std::string& needle, std::string* last) {
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.find(needle) != std::string::npos) {
            ++count;
            if (last != nullptr) {
                *last = line;
            }
        }
    }
    return count;
}

} // namespace faults
