// What a large MIDI file costs to import: the file's bytes and a little more, never a list of
// its millions of events or notes. The peak of the process's resident memory is set back to
// what it holds before the import and read after it (Linux's clear_refs), so what other tests
// of this process took first does not count.

#include "SongMidi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QMV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMV_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// A field of /proc/self/status in bytes, as "VmHWM:    1234 kB".
long StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1)) * 1024;
        }
    }
    return -1;
}

// Tracks of events of three bytes each under running status, ten ticks apart: key on, key off,
// or only keys on, whose notes all end with their track. Written in pieces, so that the writing
// takes no memory worth the name.
std::size_t WriteDenseFile(const std::string& path, std::uint8_t tracks, std::size_t trackBytes,
                           bool keysOff) {
    std::ofstream out(path, std::ios::binary);
    auto big = [&out](std::uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            out.put(static_cast<char>(value >> (8 * i)));
        }
    };
    out.write("MThd", 4);
    big(6, 4);
    big(1, 2);
    big(tracks, 2);
    big(480, 2);
    std::string pattern;
    for (int i = 0; i < 3000; ++i) {
        const char key = static_cast<char>(40 + i * 7 % 60);
        pattern += {10, key, 90};
        if (keysOff) {
            pattern += {10, key, 0};
        }
    }
    const std::size_t repeats = trackBytes / pattern.size();
    for (std::uint8_t t = 0; t < tracks; ++t) {
        const std::string head = {0, static_cast<char>(0x90 | t), 60, 90};
        const std::string end = {0, static_cast<char>(0xFF), 0x2F, 0};
        out.write("MTrk", 4);
        big(static_cast<std::uint32_t>(head.size() + repeats * pattern.size() + end.size()), 4);
        out << head;
        for (std::size_t r = 0; r < repeats; ++r) {
            out << pattern;
        }
        out << end;
    }
    return static_cast<std::size_t>(out.tellp());
}

TEST(MidiImportMemory, ALargeFileCostsAboutItsOwnSize) {
#ifdef QMV_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer keeps freed memory and shadows all of it";
#endif
    const struct {
        const char* What;
        std::uint8_t Tracks;
        bool KeysOff;
    } cases[] = {
        {"four tracks of notes", 4, true},
        {"one track of notes never ended", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path = testing::TempDir() + "dense-" + std::to_string(getpid()) + ".mid";
        const std::size_t size =
            WriteDenseFile(path, c.Tracks, (std::size_t{24} << 20) / c.Tracks, c.KeysOff);
        ASSERT_GT(size, std::size_t{24} * 1000 * 1000);
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
        }
        const long before = StatusBytes("VmRSS");
        const long peakBefore = StatusBytes("VmHWM");
        ASSERT_GT(before, 0);
        if (peakBefore - before > 4 << 20) {
            GTEST_SKIP() << "this kernel cannot set back the peak of resident memory";
        }

        const TMidiImport imported = ImportSongMidi(path);
        const long grown = StatusBytes("VmHWM") - before;
        std::filesystem::remove(path);

        // The first notes of each track sound; the millions after them lie past the song's end.
        EXPECT_GT(imported.Cut, 4 * 1000 * 1000);
        for (std::size_t t = 0; t < c.Tracks; ++t) {
            EXPECT_NE(imported.Song[t][0], EndMark) << "track " << t;
        }
        // The bytes themselves and room to spare: a list of the events alone would take eight
        // times the file, and one of the notes' start ticks two and a half times.
        EXPECT_LT(grown, static_cast<long>(2 * size))
            << "the import of " << size << " bytes took " << grown << " bytes";
    }
}

} // namespace
