/*
 * Checks the wave files that WriteSongWave makes, byte by byte, and what it leaves in the folder.
 * The first test writes a few frames for each channel layout, reads the file back whole and
 * decodes the header fields at fixed offsets with the little-endian helpers. The second makes the
 * write fail in two ways, compares the error text, and then lets a write replace an old file. Both
 * list the folder afterwards, so a leftover temporary file fails them.
 */
#include "SongWave.h"

#include "FileBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace {

// Goes from the highest byte down, shifting the value up by 8 bits each time. The bytes 00 77 01
// 00 give 0x01, 0x0177, 0x017700 and at last 0x00017700, which is 96000. The caller must make sure
// that four bytes follow at.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the cast, a byte of 0x80 or more would be negative where char is signed, and its
        // sign bits would overwrite the bytes already gathered.
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

std::uint16_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives the names in no fixed order, so they are sorted to compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SongWave, HeadersDescribeTheFrames) {
    struct Case {
        SongChannels Channels;
        std::size_t HeaderSize;
        std::uint16_t FormatTag;
    };
    const Case cases[] = {{SongChannels::Mono, 44, 1},
                          {SongChannels::Stereo, 44, 1},
                          {SongChannels::Four, 68, 0xFFFE}};
    TempFolder folder;
    for (const Case& c : cases) {
        // The enumerator's value is the number of channels, which the header checks below rely on.
        const int count = static_cast<int>(c.Channels);
        std::vector<std::int16_t> samples(static_cast<std::size_t>(3 * count));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // The values run -1, -1001, -2001 and so on, down to -11001 for four channels. All
            // differ, so a swapped channel, frame or byte shows.
            samples[i] = static_cast<std::int16_t>(-1000 * static_cast<int>(i) - 1);
        }
        const std::string path = folder.Path() + "/song.wav";
        // Each layout is written over the file of the one before, so the size check also shows
        // that nothing of the old file remains.
        WriteSongWave(path, c.Channels, samples);
        const std::string bytes = testfiles::ReadBytes(path);
        ASSERT_EQ(bytes.size(), c.HeaderSize + samples.size() * 2) << count;
        const std::uint32_t fmtSize = c.HeaderSize == 44 ? 16 : 40;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << count;
        // The RIFF size leaves out its own 8-byte chunk head: three mono frames make 44 + 6 = 50
        // bytes, and the field holds 42.
        EXPECT_EQ(U32(bytes, 4), bytes.size() - 8) << count;
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << count;
        EXPECT_EQ(U32(bytes, 16), fmtSize) << count;
        EXPECT_EQ(U16(bytes, 20), c.FormatTag) << count;
        EXPECT_EQ(U16(bytes, 22), count) << count;
        EXPECT_EQ(U32(bytes, 24), 96000u) << count;
        EXPECT_EQ(U32(bytes, 28), 96000u * 2 * count) << count;
        EXPECT_EQ(U16(bytes, 32), 2 * count) << count;
        EXPECT_EQ(U16(bytes, 34), 16) << count;
        if (c.Channels == SongChannels::Four) {
            EXPECT_EQ(U16(bytes, 36), 22);
            EXPECT_EQ(U16(bytes, 38), 16) << "valid bits";
            // The mask is the sum of the speaker bits 0x4, 0x100, 0x200 and 0x400.
            EXPECT_EQ(U32(bytes, 40), 0x704u) << "front centre, back centre, side left, side right";
            const unsigned char pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            EXPECT_EQ(bytes.substr(44, 16), std::string(reinterpret_cast<const char*>(pcm), 16));
        }
        // The data chunk's name and size are the last 8 bytes of the header, at 36 and 40 or at 60
        // and 64.
        EXPECT_EQ(bytes.substr(c.HeaderSize - 8, 4), "data") << count;
        EXPECT_EQ(U32(bytes, c.HeaderSize - 4), samples.size() * 2) << count;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            ASSERT_EQ(static_cast<std::int16_t>(U16(bytes, c.HeaderSize + 2 * i)), samples[i])
                << count;
        }
    }
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"song.wav"})
        << "no temporary file left";
}

TEST(SongWave, AFailedWriteLeavesNoFileAndSaysWhy) {
    TempFolder folder;
    const std::vector<std::int16_t> samples(9600, 7);
    struct Case {
        const char* Name;
        std::string Path;
        std::string Message;
    };
    std::filesystem::create_directory(folder.Path() + "/taken.wav");
    testfiles::WriteBytes(folder.Path() + "/old.wav", "old");
    const Case cases[] = {
        {"missing folder", folder.Path() + "/none/song.wav",
         "cannot write '" + folder.Path() + "/none/song.wav': No such file or directory"},
        {"a folder in the way", folder.Path() + "/taken.wav",
         "cannot write '" + folder.Path() + "/taken.wav': Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            WriteSongWave(c.Path, SongChannels::Mono, samples);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const std::system_error& error) {
            EXPECT_EQ(std::string(error.what()), c.Message) << c.Name;
        }
    }
    // The list has no "none" either, so the write must not create a missing folder.
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"old.wav", "taken.wav"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() + "/taken.wav"));

    // A write that succeeds replaces the old file whole, with a new file's permissions.
    WriteSongWave(folder.Path() + "/old.wav", SongChannels::Mono, samples);
    EXPECT_EQ(testfiles::ReadBytes(folder.Path() + "/old.wav").size(), 44u + 9600 * 2);
    const auto perms = std::filesystem::status(folder.Path() + "/old.wav").permissions();
    // A temporary file with rights for its owner alone would fail here once renamed into place.
    // The check needs a umask that lets the group read, such as 022.
    EXPECT_NE(perms & std::filesystem::perms::group_read, std::filesystem::perms::none);
}
