// How long the window waits for a recovery copy: the longest song written as a copy, again and
// again, in the folder given (the copies' own by default, in a temporary folder of its own), with
// the median, the 95th percentile and the longest write. The write is a save's: a temporary file,
// flushed, renamed, the folder flushed.

#include "RecoveryCopy.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : std::string();
    std::string made;
    if (folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        made =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qmv-recovery-XXXXXX";
        if (mkdtemp(made.data()) == nullptr) {
            return 1;
        }
        folder = made;
    }
    TSongPatterns song{};
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < SongLength; ++i) {
            song[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(1 + (i * 7 + t * 11) % 41);
        }
    }
    const std::string path = folder + "/timing.snd";
    constexpr int writes = 200;
    std::vector<double> ms;
    for (int i = 0; i < writes; ++i) {
        const auto start = std::chrono::steady_clock::now();
        WriteRecoveryCopy(path, {song, "512", TrackSounds{}},
                          {"/home/user/songs/tune.snd", std::to_string(i)});
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("\nrecovery copy of the longest song (%ju bytes) in %s, %d writes\n",
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)), folder.c_str(),
                writes);
    std::printf("  median %8.3f ms   95th %8.3f ms   longest %8.3f ms\n", ms[writes / 2],
                ms[writes * 95 / 100], ms.back());
    std::error_code ignored;
    if (!made.empty()) {
        std::filesystem::remove_all(made, ignored);
    }
    return 0;
}
