#pragma once
// The two ways the sound output finds no device, and reading what a child said on stderr.

#include <ostream>
#include <string>

namespace faults {

struct MissingDevice {
    const char* Name;
    const char* Driver;
    bool DiskFileInMissingFolder; // the disk driver's output file cannot be created
};

inline const MissingDevice MissingDevices[] = {
    {"NoSuchDriver", "no-such-driver", false},
    {"DeviceRefusesToOpen", "disk", true},
};

inline void PrintTo(const MissingDevice& device, std::ostream* out) {
    *out << device.Name;
}

// In a child: chooses the device's failure before the output first opens.
void ChooseMissingDevice(const MissingDevice& device, const std::string& folder);

// In a child: standard error from here on goes to path.
void RedirectStderr(const std::string& path);

// What the sound output's line about a missing device begins with in this program: its file's
// own name, as the system knows it.
std::string NoDeviceLine();

// The number of lines of text that hold needle (every line for an empty needle), and the last.
int CountLines(const std::string& text, const std::string& needle, std::string* last = nullptr);

} // namespace faults
