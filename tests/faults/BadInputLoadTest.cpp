// Loading files that no save wrote: binary garbage, up to the largest song file read or 10 MB of
// it or of padding around a song, in 8-bit text or after a byte-order mark, lines of 100 000
// characters, NUL bytes, an endless device. Each load ends, within a generous bound, either
// cleanly, with the conversion error "'...' is not a valid integer value", or, for a file over
// the limit or no regular file, with the refusal that says so; and keeps to the 250 steps of a
// track.
#include "FaultSupport.h"

#include "Exceptions.h"
#include "IniFile.h"
#include "RegularFile.h"
#include "SongFile.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

using namespace faults;

std::string Garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// A section "Patterns" that begins with lines, followed by the four keys of a short song; the
// first line of a key is the one that counts.
std::string SongAfter(const std::string& lines) {
    std::string file = "[Patterns]\r\n" + lines;
    for (int t = 0; t < TrackCount; ++t) {
        file += "pattern_" + std::to_string(t) + "=\"512,1,255\"\r\n";
    }
    return file;
}

// ASCII text in UTF-16 LE, without its mark.
std::string Utf16(const std::string& ascii) {
    return testfiles::Utf16Le(std::u32string(ascii.begin(), ascii.end()));
}

std::string LongLine(std::size_t length, const std::string& unit) {
    std::string line;
    while (line.size() < length) {
        line += unit;
    }
    return line.substr(0, length);
}

const std::string EmptyText = "'' is not a valid integer value";
// The file's refusal: its path, then this.
const std::string OverTheLimit = " is larger than 1 MB";
// Just under the largest song file read, less room for what follows the garbage.
constexpr std::size_t NearTheLimit = platform::MaxIniFileBytes - (64 << 10);

struct BadFile {
    const char* Name;
    std::string (*Contents)();
    // The message expected, "" for a clean load, "any" for either a clean load or some
    // conversion error, or OverTheLimit, after the file's path.
    std::string Error;
};

void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.Name;
}

const BadFile BadFiles[] = {
    {"Garbage64K", [] { return Garbage(64 << 10, 1); }, EmptyText},
    {"Garbage10M", [] { return Garbage(10 << 20, 2); }, OverTheLimit},
    {"GarbageThenSong", [] { return Garbage(10 << 20, 3) + "\r\n" + SongAfter(""); }, OverTheLimit},
    {"SongThenGarbage", [] { return SongAfter("") + Garbage(10 << 20, 4); }, OverTheLimit},
    {"GarbageNearTheLimit", [] { return Garbage(NearTheLimit, 2); }, EmptyText},
    {"GarbageNearTheLimitThenSong",
     [] { return Garbage(NearTheLimit, 3) + "\r\n" + SongAfter(""); }, ""},
    {"SongThenGarbageNearTheLimit", [] { return SongAfter("") + Garbage(NearTheLimit, 4); }, ""},
    {"GarbageInAStepField",
     [] { return SongAfter("pattern_0=\"512,1," + Garbage(1000, 5) + "\"\r\n"); }, "any"},
    {"NulInAStepField", [] { return SongAfter(std::string("pattern_0=\"512,1\0,255\"\r\n", 24)); },
     "any"},
    {"TenMegabytesOfComments",
     [] { return LongLine(10 << 20, "; padding line\r\n") + "\r\n" + SongAfter(""); },
     OverTheLimit},
    {"CommentsNearTheLimit",
     [] { return LongLine(NearTheLimit, "; padding line\r\n") + "\r\n" + SongAfter(""); }, ""},
    {"HundredThousandCharacterSteps",
     [] { return SongAfter("pattern_0=\"512" + LongLine(100000, ",7") + "\"\r\n"); }, ""},
    {"HundredThousandDigitField",
     [] { return SongAfter("pattern_0=\"512," + LongLine(100000, "9") + "\"\r\n"); },
     "'" + std::string(2047 - 4, '9') + "' is not a valid integer value"},
    {"HundredThousandCharacterKey",
     [] { return SongAfter(LongLine(100000, "pattern_0") + "=1,2\r\n"); }, ""},
    {"HundredThousandCharacterHeader",
     [] { return LongLine(100000, "[Patterns") + LongLine(100000, "=,") + SongAfter(""); },
     EmptyText},
    {"OnlyCarriageReturns", [] { return LongLine(1 << 20, "\r"); }, EmptyText},
    {"Utf16Garbage10M", [] { return "\xFF\xFE" + Garbage(10 << 20, 6); }, OverTheLimit},
    {"Utf16GarbageThenSong",
     [] { return "\xFF\xFE" + Garbage(10 << 20, 7) + Utf16("\r\n" + SongAfter("")); },
     OverTheLimit},
    {"Utf16GarbageNearTheLimit", [] { return "\xFF\xFE" + Garbage(NearTheLimit, 6); }, EmptyText},
    {"Utf16GarbageNearTheLimitThenSong",
     [] { return "\xFF\xFE" + Garbage(NearTheLimit, 7) + Utf16("\r\n" + SongAfter("")); }, ""},
    {"Utf16SongWithAnOddLastByte", [] { return "\xFF\xFE" + Utf16(SongAfter("")) + "\x0D"; }, ""},
    {"Utf8MarkThenGarbage", [] { return "\xEF\xBB\xBF" + Garbage(10 << 20, 8); }, OverTheLimit},
    {"Utf8MarkThenGarbageNearTheLimit", [] { return "\xEF\xBB\xBF" + Garbage(NearTheLimit, 8); },
     EmptyText},
};

bool IsConversionError(const std::string& message) {
    return message.starts_with("'") && message.ends_with("' is not a valid integer value");
}

std::string LoadOutcome(const std::string& path) {
    const platform::TIniFile ini(path);
    TSongPatterns song{};
    for (auto& track : song) {
        track.fill(EndMark);
    }
    int cells = 0;
    try {
        LoadSong(ini, song, [&](int ACol, int ARow, const std::string&) {
            ++cells;
            if (ACol < 1 || ACol > SongLength || ARow < 1 || ARow > TrackCount) {
                throw std::runtime_error("cell out of range");
            }
        });
    } catch (const platform::EConvertError& error) {
        return error.what();
    } catch (const platform::EFileRefused& refused) {
        return refused.what();
    }
    return cells > TrackCount * SongLength ? "too many cells" : "";
}

class BadInputLoadTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadInputLoadTest, EndsCleanlyOrWithTheConversionError) {
    const BadFile& bad = GetParam();
    TempFolder folder;
    const std::string path = folder / "bad.snd";
    ASSERT_TRUE(WriteFile(path, bad.Contents()));
    ChildLimits limits;
    limits.Time = std::chrono::seconds(50);
    const ChildOutcome child = RunInChild([&] { return LoadOutcome(path); }, limits);
    ASSERT_FALSE(child.OutOfTime) << "the load did not end within 50 s";
    ASSERT_FALSE(child.OutOfMemory) << "the load grew past " << limits.MaxResidentMb << " MB";
    ASSERT_TRUE(child.Exited && child.ExitCode == 0)
        << "exit " << child.ExitCode << ", signal " << child.Signal << ": " << child.Report;
    const std::string expected = bad.Error == OverTheLimit ? path + OverTheLimit : bad.Error;
    if (expected == "any") {
        EXPECT_TRUE(child.Report.empty() || IsConversionError(child.Report))
            << child.Report.substr(0, 200);
    } else {
        EXPECT_EQ(child.Report, expected);
    }
    RecordProperty("seconds", std::to_string(child.Seconds));
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputLoadTest, ::testing::ValuesIn(BadFiles),
                         [](const auto& test) { return std::string(test.param.Name); });

// A device that never ends is no song: the load refuses it before reading a byte.
TEST(BadInputLoad, EndlessDeviceEndsWithTheErrorForAnEmptyText) {
    ChildLimits limits;
    limits.Time = std::chrono::seconds(30);
    limits.MaxResidentMb = 1024;
    const ChildOutcome child = RunInChild([] { return LoadOutcome("/dev/zero"); }, limits);
    ASSERT_FALSE(child.OutOfTime) << "reading /dev/zero did not end within 30 s";
    ASSERT_FALSE(child.OutOfMemory)
        << "reading /dev/zero grew past " << limits.MaxResidentMb << " MB";
    ASSERT_TRUE(child.Exited && child.ExitCode == 0) << child.Report;
    EXPECT_EQ(child.Report, "/dev/zero is not a regular file");
}

} // namespace
