#include "IniFile.h"
#include "Exceptions.h"
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

using platform::EIniFileException;
using platform::TIniFile;
namespace fs = std::filesystem;

namespace {

using testfiles::ReadBytes;
using testfiles::SetImmutable;
using testfiles::WriteBytes;

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qmv-ini-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override {
        for (const auto& path : FImmutable) {
            SetImmutable(path, false);
        }
        chmod(FFolder.c_str(), 0700);
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }

    std::string Path(const std::string& name) const { return FFolder + "/" + name; }

    std::vector<std::string> Entries(const std::string& sub = "") const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(sub.empty() ? FFolder : Path(sub))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Makes path unwritable even for root where that can be done: the mode for other users,
    // the immutable attribute for root. False when the file system cannot do it.
    bool MakeUnwritable(const std::string& path, mode_t readOnlyMode) {
        if (geteuid() != 0) {
            return chmod(path.c_str(), readOnlyMode) == 0;
        }
        if (!SetImmutable(path, true)) {
            return false;
        }
        FImmutable.push_back(path);
        return true;
    }

    // The write fails with the message naming the path as given, and leaves the file as it was.
    void ExpectWriteFails(const std::string& path, const std::string& section = "Patterns",
                          const std::string& key = "pattern_0",
                          const std::string& value = "\"512,255\"") {
        std::error_code ignored;
        const bool existed = fs::exists(fs::symlink_status(path, ignored));
        const bool regular = fs::is_regular_file(fs::status(path, ignored));
        const std::string before = regular ? ReadBytes(path) : std::string();
        const std::vector<std::string> entries = Entries();
        try {
            TIniFile(path).WriteString(section, key, value);
            ADD_FAILURE() << "no error writing " << path;
        } catch (const EIniFileException& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
        }
        EXPECT_EQ(fs::exists(fs::symlink_status(path, ignored)), existed) << path;
        if (regular) {
            EXPECT_EQ(ReadBytes(path), before) << path;
        }
        EXPECT_EQ(Entries(), entries) << "a temporary file was left behind";
    }

    std::string FFolder;
    std::vector<std::string> FImmutable;
};

const std::array<std::string, 4> Keys = {"pattern_0", "pattern_1", "pattern_2", "pattern_3"};

struct TSongFile {
    const char* name;
    std::array<std::string, 4> values;
    std::string bytes;
};

const TSongFile SongFiles[] = {
    {"three notes",
     {"\"512,1,5,8,255\"", "\"512,25,27,29,255\"", "\"512,0,0,0,255\"", "\"512,0,0,0,255\""},
     "[Patterns]\r\npattern_0=\"512,1,5,8,255\"\r\npattern_1=\"512,25,27,29,255\"\r\n"
     "pattern_2=\"512,0,0,0,255\"\r\npattern_3=\"512,0,0,0,255\"\r\n"},
    {"empty song",
     {"\"512,255\"", "\"512,255\"", "\"512,255\"", "\"512,255\""},
     "[Patterns]\r\npattern_0=\"512,255\"\r\npattern_1=\"512,255\"\r\n"
     "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n"},
};

TEST_F(IniFileTest, NewSongFileComesOutByteForByte) {
    const std::size_t sizes[] = {123, 96};
    for (std::size_t s = 0; s < std::size(SongFiles); ++s) {
        const TSongFile& song = SongFiles[s];
        const std::string path = Path(std::string("song") + std::to_string(s) + ".snd");
        for (int save = 0; save < 2; ++save) {
            TIniFile ini(path);
            for (std::size_t t = 0; t < Keys.size(); ++t) {
                ini.WriteString("Patterns", Keys[t], song.values[t]);
            }
            EXPECT_EQ(ReadBytes(path), song.bytes) << song.name << ", save " << save;
        }
        EXPECT_EQ(song.bytes.size(), sizes[s]) << song.name;
        const TIniFile ini(path);
        for (std::size_t t = 0; t < Keys.size(); ++t) {
            const std::string& quoted = song.values[t];
            EXPECT_EQ(ini.ReadString("Patterns", Keys[t], "-"), quoted.substr(1, quoted.size() - 2))
                << song.name << ", " << Keys[t];
        }
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"song0.snd", "song1.snd"}));
}

struct TEditCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

const TEditCase EditCases[] = {
    {"replaces the key in place, other lines untouched",
     "; songs\n[Other]\nx = 1\n[Patterns]\npattern_0=\"old\"\npattern_1=\"keep\"\r\n\r\n[Last]\r\n",
     "Patterns", "pattern_0", "\"new\"",
     "; songs\n[Other]\nx = "
     "1\n[Patterns]\npattern_0=\"new\"\r\npattern_1=\"keep\"\r\n\r\n[Last]\r\n"},
    {"finds section and key without regard to case and keeps the key's spelling",
     "[patterns]\r\n  Pattern_0 = old \r\n", "PATTERNS", "pattern_0", "v",
     "[patterns]\r\nPattern_0=v\r\n"},
    {"appends to a section in the middle, before the blank line",
     "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
    {"appends to a section that is only a header", "[A]\n[B]\n", "a", "k", "v",
     "[A]\nk=v\r\n[B]\n"},
    {"appends after a comment at the end of the section", "[Patterns]\n;pattern_0=old\n",
     "Patterns", "pattern_0", "v", "[Patterns]\n;pattern_0=old\npattern_0=v\r\n"},
    {"ends an unterminated last line before appending to its section", "[A]\nx=1", "A", "k", "v",
     "[A]\nx=1\r\nk=v\r\n"},
    {"ends an unterminated last line before appending a section", "[A]\nx=1", "B", "k", "v",
     "[A]\nx=1\r\n[B]\r\nk=v\r\n"},
    {"appends a missing section after trailing blank lines", "[A]\nx=1\n\n\n", "B", "k", "v",
     "[A]\nx=1\n\n\n[B]\r\nk=v\r\n"},
    {"an empty file gets the section", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
    {"a key above every section belongs to none", "k=top\n[S]\n", "S", "k", "v",
     "k=top\n[S]\nk=v\r\n"},
    {"the first of two sections of one name holds the key", "[A]\nk=1\n[B]\n[a]\nk=2\n", "A", "k",
     "3", "[A]\nk=3\r\n[B]\n[a]\nk=2\n"},
    {"the first of two keys of one name is replaced", "[A]\nk=1\nk=2\n", "A", "K", "3",
     "[A]\nk=3\r\nk=2\n"},
    {"a header with blanks and a remark matches", "  [ Patterns ] ; song\nx=1\n", "Patterns",
     "pattern_0", "v", "  [ Patterns ] ; song\nx=1\npattern_0=v\r\n"},
    {"requested names lose their surrounding blanks", "[S]\nk=1\n", " S ", " k ", "2",
     "[S]\nk=2\r\n"},
};

TEST_F(IniFileTest, WriteChangesOnlyTheKeyLine) {
    for (const auto& c : EditCases) {
        const std::string path = Path("edit.ini");
        WriteBytes(path, c.before);
        TIniFile(path).WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    }
}

struct TReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

const std::string Default = "<default>";

const TReadCase ReadCases[] = {
    {"lines ending CR LF", "[Patterns]\r\npattern_0=\"512,255\"\r\n", "Patterns", "pattern_0",
     "512,255"},
    {"lines ending LF", "[Patterns]\npattern_0=\"512,255\"\n", "Patterns", "pattern_0", "512,255"},
    {"last line without a break", "[S]\nk=v", "S", "k", "v"},
    {"names without regard to case", "[Patterns]\npattern_0=1\n", "pAtTeRnS", "PATTERN_0", "1"},
    {"blanks around key and value", "[S]\n  key \t=   value  \r\n", "S", "key", "value"},
    {"blanks inside the quotes stay", "[S]\nk =  \"  v  \"  \n", "S", "k", "  v  "},
    {"one pair of quotes only", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
    {"a lone quote", "[S]\nk=\"\n", "S", "k", "\""},
    {"empty quotes", "[S]\nk=\"\"\n", "S", "k", ""},
    {"an opening quote alone", "[S]\nk=\"abc\n", "S", "k", "\"abc"},
    {"a closing quote alone", "[S]\nk=abc\"\n", "S", "k", "abc\""},
    {"single quotes stay", "[S]\nk='abc'\n", "S", "k", "'abc'"},
    {"the value runs past further equal signs", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"an empty value is no missing key", "[S]\nk=\n", "S", "k", ""},
    {"the first of two sections", "[S]\nk=1\n[S]\nk=2\nj=3\n", "s", "k", "1"},
    {"missing section", "[S]\nk=1\n", "T", "k", Default},
    {"missing key", "[S]\nk=1\n", "S", "j", Default},
    {"key of another section", "[S]\n[T]\nk=1\n", "S", "k", Default},
    {"key above every section", "k=1\n[S]\n", "S", "k", Default},
    {"a comment is no key", "[S]\n;k=1\n", "S", ";k", Default},
    {"a line without an equal sign is no key", "[S]\nk\n", "S", "k", Default},
    {"an unclosed bracket is no header", "[S\nk=1\n", "S", "k", Default},
};

TEST_F(IniFileTest, ReadFindsTheValue) {
    for (const auto& c : ReadCases) {
        const std::string path = Path("read.ini");
        WriteBytes(path, c.file);
        EXPECT_EQ(TIniFile(path).ReadString(c.section, c.key, Default), c.expected) << c.name;
    }
}

TEST_F(IniFileTest, ReadGivesTheDefaultWithoutAFile) {
    fs::create_directory(Path("folder"));
    for (const std::string name : {"none.snd", "missing/none.snd", "folder", ""}) {
        EXPECT_EQ(TIniFile(Path(name)).ReadString("Patterns", "pattern_0", "dflt"), "dflt") << name;
    }
    EXPECT_EQ(TIniFile("").ReadString("Patterns", "pattern_0", "dflt"), "dflt");
}

TEST_F(IniFileTest, ReadGivesAtMost2047Characters) {
    std::string value;
    for (int i = 0; i < 3000; ++i) {
        value += static_cast<char>('a' + i % 26);
    }
    const std::string path = Path("long.ini");
    for (const std::size_t length : {2046u, 2047u, 2048u, 3000u}) {
        const std::string v = value.substr(0, length);
        WriteBytes(path, "[S]\nplain=" + v + "\nquoted=\"" + v + "\"\n");
        const TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("S", "plain", ""), v.substr(0, 2047)) << length;
        EXPECT_EQ(ini.ReadString("S", "quoted", ""), v.substr(0, 2047)) << length;
    }
}

TEST_F(IniFileTest, RefusesLineBreaksAndNuls) {
    const std::string path = Path("song.snd");
    const std::string before = "[Patterns]\r\npattern_0=\"512,255\"\r\n";
    WriteBytes(path, before);
    for (const std::string& bad :
         std::vector<std::string>{"\r", "\n", "\r\n", std::string("\0", 1)}) {
        ExpectWriteFails(path, "Patterns" + bad, "pattern_0", "v");
        ExpectWriteFails(path, "Patterns", "pattern_0" + bad, "v");
        ExpectWriteFails(path, "Patterns", "pattern_0", "\"512," + bad + "255\"");
        ExpectWriteFails(Path("new.snd"), "Patterns", "pattern_0", bad);
    }
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(IniFileTest, UnwritablePlacesRaiseTheErrorWithThePath) {
    fs::create_directory(Path("folder.snd"));
    WriteBytes(Path("plain"), "x");
    ExpectWriteFails(Path("missing/song.snd"));
    ExpectWriteFails(Path("folder.snd"));
    ExpectWriteFails(Path("plain/song.snd"));
    ExpectWriteFails("");
}

TEST_F(IniFileTest, ReadOnlyFileRaisesTheError) {
    const std::string path = Path("song.snd");
    WriteBytes(path, "[Patterns]\r\npattern_0=\"512,255\"\r\n");
    if (!MakeUnwritable(path, 0444)) {
        GTEST_SKIP() << "this file system cannot make a file unwritable for root";
    }
    ExpectWriteFails(path);
}

TEST_F(IniFileTest, ReadOnlyFolderRaisesTheError) {
    const std::string path = Path("song.snd");
    WriteBytes(path, "[Patterns]\r\npattern_0=\"512,255\"\r\n");
    if (!MakeUnwritable(FFolder, 0555)) {
        GTEST_SKIP() << "this file system cannot make a folder unwritable for root";
    }
    ExpectWriteFails(path);
    ExpectWriteFails(Path("new.snd"));
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFile) {
    // A file size limit stops the temporary file part way, for root as well.
    const std::string path = Path("song.snd");
    WriteBytes(path, "[Patterns]\r\npattern_0=\"512,255\"\r\npattern_1=\"512,255\"\r\n");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExpectWriteFails(path, "Patterns", "pattern_0", "\"512,1,2,3,255\"");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(IniFileTest, WriteKeepsThePermissions) {
    const std::string path = Path("song.snd");
    for (const mode_t mode : {0600, 0640, 0604, 0751}) {
        WriteBytes(path, "[Patterns]\r\n");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        TIniFile(path).WriteString("Patterns", "pattern_0", "1");
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
    }
    for (const mode_t mask : {022, 027, 0}) {
        const std::string fresh = Path("fresh" + std::to_string(mask) + ".snd");
        const mode_t previous = umask(mask);
        TIniFile(fresh).WriteString("Patterns", "pattern_0", "1");
        umask(previous);
        EXPECT_EQ(ModeOf(fresh), 0666 & ~mask) << std::oct << mask;
    }
}

TEST_F(IniFileTest, SymbolicLinkKeepsPointingAtTheUpdatedFile) {
    fs::create_directory(Path("songs"));
    fs::create_directory(Path("links"));
    const std::string real = Path("songs/real.snd");
    WriteBytes(real, "[Patterns]\r\npattern_0=old\r\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    fs::create_symlink("../songs/real.snd", Path("links/first.snd"));
    fs::create_symlink("first.snd", Path("links/second.snd"));
    fs::create_symlink("gone.snd", Path("songs/dangling.snd"));

    TIniFile(Path("links/second.snd")).WriteString("Patterns", "pattern_0", "new");
    EXPECT_EQ(ReadBytes(real), "[Patterns]\r\npattern_0=new\r\n");
    EXPECT_EQ(ModeOf(real), 0640u);
    EXPECT_EQ(fs::read_symlink(Path("links/first.snd")), "../songs/real.snd");
    EXPECT_EQ(fs::read_symlink(Path("links/second.snd")), "first.snd");
    EXPECT_EQ(TIniFile(Path("links/second.snd")).ReadString("Patterns", "pattern_0", ""), "new");

    TIniFile(Path("songs/dangling.snd")).WriteString("Patterns", "pattern_0", "1");
    EXPECT_EQ(fs::read_symlink(Path("songs/dangling.snd")), "gone.snd");
    EXPECT_EQ(ReadBytes(Path("songs/gone.snd")), "[Patterns]\r\npattern_0=1\r\n");
    EXPECT_EQ(Entries("songs"), (std::vector<std::string>{"dangling.snd", "gone.snd", "real.snd"}));
    EXPECT_EQ(Entries("links"), (std::vector<std::string>{"first.snd", "second.snd"}));
}

TEST_F(IniFileTest, LinkLoopRaisesTheError) {
    fs::create_symlink("b.snd", Path("a.snd"));
    fs::create_symlink("a.snd", Path("b.snd"));
    ExpectWriteFails(Path("a.snd"));
}

} // namespace
