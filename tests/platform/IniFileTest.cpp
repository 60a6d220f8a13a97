/*
 * Puts TIniFile and TIniBatch through reads, edits, erases and held writes on real files, and
 * compares the outcome byte for byte. A shared fixture gives each test a folder of its own, whose
 * list of entries betrays a leftover temporary file. Much of the behaviour stands in tables: a
 * loop writes a row's bytes to disk, hands the path to a new TIniFile and compares the file or the
 * value. An object keeps what its first read took until it writes, so checks of the disk go
 * through ReadBytes or a second object. Tests that change the umask or the file size limit put it
 * back themselves.
 */
#include "IniFile.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "RegularFile.h"
#include "Utf16Text.h"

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
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

using platform::EFileRefused;
using platform::EIniFileException;
using platform::MaxIniFileBytes;
using platform::TIniBatch;
using platform::TIniFile;
namespace fs = std::filesystem;

namespace {

using testfiles::ReadBytes;
using testfiles::SetImmutable;
using testfiles::Utf16Le;
using testfiles::Utf16LeFile;
using testfiles::WriteBytes;

// U+FEFF in UTF-8. The tables put it before a file's text, where it must be skipped on reading and
// kept on writing, and once in mid-file, where it counts as part of the key's name.
const std::string Utf8Mark = "\xEF\xBB\xBF";
// A UTF-16 unit that is half of a pair, with no other half.
const std::string LoneSurrogate("\x00\xD8", 2);

// stat follows links, so for a link this is the mode of its target. The mask drops the file type
// and keeps the permission, set-id and sticky bits.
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
        // The attribute has to go first: while it is set, not even root can delete the file or
        // change its mode.
        for (const auto& path : FImmutable) {
            SetImmutable(path, false);
        }
        // MakeUnwritable may have left the folder at 0555, and without write permission on it
        // nothing in it could be removed.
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
        // Mode bits do not hold root back: the chmod would succeed, and so would the write that is
        // meant to fail.
        if (geteuid() != 0) {
            return chmod(path.c_str(), readOnlyMode) == 0;
        }
        if (!SetImmutable(path, true)) {
            return false;
        }
        // Noted only once the attribute is set, so TearDown clears it from just these paths.
        FImmutable.push_back(path);
        return true;
    }

    // The write fails with the message naming the path as given, and leaves the file as it was.
    void ExpectWriteFails(const std::string& path, const std::string& section = "Patterns",
                          const std::string& key = "pattern_0",
                          const std::string& value = "\"512,255\"") {
        std::error_code ignored;
        // symlink_status looks at the link itself, so a link in a loop counts as existing, while
        // status in the next line follows it and finds no regular file.
        const bool existed = fs::exists(fs::symlink_status(path, ignored));
        // Only a regular file has its bytes compared; opening a FIFO to read it would block with
        // no writer there.
        const bool regular = fs::is_regular_file(fs::status(path, ignored));
        const std::string before = regular ? ReadBytes(path) : std::string();
        const std::vector<std::string> entries = Entries();
        try {
            TIniFile(path).WriteString(section, key, value);
            ADD_FAILURE() << "no error writing " << path;
        } catch (const EIniFileException& error) {
            // The path must appear as the caller gave it; for the empty path the message ends
            // right after "to ".
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
        }
        // A refused write to a new name must not create it, nor may one to an existing name remove
        // it.
        EXPECT_EQ(fs::exists(fs::symlink_status(path, ignored)), existed) << path;
        if (regular) {
            EXPECT_EQ(ReadBytes(path), before) << path;
        }
        EXPECT_EQ(Entries(), entries) << "a temporary file was left behind";
    }

    std::string FFolder;
    std::vector<std::string> FImmutable;
};

// Listed in the order in which they are written, which is also the order of the lines in a new
// file.
const std::array<std::string, 4> Keys = {"pattern_0", "pattern_1", "pattern_2", "pattern_3"};

// Values are passed to WriteString with their quotes, and Bytes is the whole file they must
// produce.
struct TSongFile {
    const char* Name;
    std::array<std::string, 4> Values;
    std::string Bytes;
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
        // The first save creates the file and appends the keys; the second finds them and replaces
        // each in place, which must give the same bytes.
        for (int save = 0; save < 2; ++save) {
            TIniFile ini(path);
            for (std::size_t t = 0; t < Keys.size(); ++t) {
                ini.WriteString("Patterns", Keys[t], song.Values[t]);
            }
            EXPECT_EQ(ReadBytes(path), song.Bytes) << song.Name << ", save " << save;
        }
        EXPECT_EQ(song.Bytes.size(), sizes[s]) << song.Name;
        const TIniFile ini(path);
        for (std::size_t t = 0; t < Keys.size(); ++t) {
            const std::string& quoted = song.Values[t];
            // WriteString stores the quotes as given and ReadString takes one pair off, so the
            // expected value is the written one without its first and last character.
            EXPECT_EQ(ini.ReadString("Patterns", Keys[t], "-"), quoted.substr(1, quoted.size() - 2))
                << song.Name << ", " << Keys[t];
        }
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"song0.snd", "song1.snd"}));
}

// After is the whole file, so a change to any line but the key's fails the row.
struct TEditCase {
    const char* Name;
    std::string Before;
    const char* Section;
    const char* Key;
    const char* Value;
    std::string After;
};

// The written line is key=value with CR LF, whatever the other lines end with; blanks around the
// old key and value go, while the file's spelling of the key stays. A new key goes below the last
// line of its section that is not blank, and a comment counts as such a line. In "k=1\r\r\n" the
// first CR ends the line and the remaining CR LF is an empty line of its own, so replacing the key
// gives "k=v\r\n\r\n".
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
    {"keeps a UTF-8 mark when replacing the first section's key", Utf8Mark + "[S]\r\nk=1\r\n", "S",
     "k", "2", Utf8Mark + "[S]\r\nk=2\r\n"},
    {"keeps a UTF-8 mark when appending a section", Utf8Mark + "[S]\r\nk=1", "T", "k", "2",
     Utf8Mark + "[S]\r\nk=1\r\n[T]\r\nk=2\r\n"},
    {"writes a UTF-16 file's line in UTF-16", Utf16LeFile(U"[S]\r\nk=1\r\nj=\u00e4\r\n"), "S", "k",
     "\xC3\xA4\xF0\x9F\x8E\xB5", Utf16LeFile(U"[S]\r\nk=\u00e4\U0001F3B5\r\nj=\u00e4\r\n")},
    {"appends a section to a UTF-16 file and ends its last line in UTF-16",
     Utf16LeFile(U"[S]\nk=1"), "T", "k", "2", Utf16LeFile(U"[S]\nk=1\r\n[T]\r\nk=2\r\n")},
    {"keeps a UTF-16 file's odd last byte at its end", Utf16LeFile(U"[S]\r\n") + "x", "S", "k", "1",
     Utf16LeFile(U"[S]\r\nk=1\r\n") + "x"},
    {"keeps the units of other lines that are no characters",
     Utf16LeFile(U"[S]\r\n") + LoneSurrogate + Utf16Le(U"=1\r\nk=1\r\n"), "S", "k", "2",
     Utf16LeFile(U"[S]\r\n") + LoneSurrogate + Utf16Le(U"=1\r\nk=2\r\n")},
    {"CR alone ends a line", "[S]\rk=1\rj=2\r", "S", "k", "v", "[S]\rk=v\r\nj=2\r"},
    {"appends to a section of CR-only lines", "[S]\rk=1\r[T]\r", "S", "n", "v",
     "[S]\rk=1\rn=v\r\n[T]\r"},
    {"CR CR LF is a line end and an empty line", "[S]\r\r\nk=1\r\r\nj=2\r\r\n", "S", "k", "v",
     "[S]\r\r\nk=v\r\n\r\nj=2\r\r\n"},
    {"a stray CR ends the line before it", "[S]\r\nj=\"1\"\rk=\"2\"\r\n", "S", "k", "v",
     "[S]\r\nj=\"1\"\rk=v\r\n"},
    {"ends an unterminated last line after a CR-only one", "[A]\rx=1", "A", "k", "v",
     "[A]\rx=1\r\nk=v\r\n"},
};

TEST_F(IniFileTest, WriteChangesOnlyTheKeyLine) {
    for (const auto& c : EditCases) {
        const std::string path = Path("edit.ini");
        WriteBytes(path, c.Before);
        // Each row gets a new object, since one that had read the file would hold an earlier row's
        // text.
        TIniFile(path).WriteString(c.Section, c.Key, c.Value);
        EXPECT_EQ(ReadBytes(path), c.After) << c.Name;
    }
}

// Expected is a std::string because some rows compare it with Default, which stands for a section
// or key that was not found.
struct TReadCase {
    const char* Name;
    std::string File;
    const char* Section;
    const char* Key;
    std::string Expected;
};

// No row's file holds this text, so a result equal to it means the key was not found; an empty
// result means it was found with an empty value.
const std::string Default = "<default>";

// Quotes come off only as a pair and only once: ""x"" gives "x" with its inner quotes, and a
// single quote alone stays. A UTF-16 unit that is no character reads as U+FFFD, bytes EF BF BD.
// The literal for that row is split before the b because a hex escape takes in all hex digits that
// follow, and b is one.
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
    {"a UTF-8 mark is skipped", Utf8Mark + "[Patterns]\r\npattern_0=\"512,255\"\r\n", "Patterns",
     "pattern_0", "512,255"},
    {"a UTF-8 mark only at the start", "[S]\r\n" + Utf8Mark + "k=1\r\n", "S", "k", Default},
    {"UTF-16 LE with its mark", Utf16LeFile(U"[Patterns]\r\npattern_0=\"512,255\"\r\n"), "Patterns",
     "pattern_0", "512,255"},
    {"UTF-16 text comes as UTF-8", Utf16LeFile(U"[S]\r\nk=\u00e4\U0001F3B5\r\n"), "S", "k",
     "\xC3\xA4\xF0\x9F\x8E\xB5"},
    {"UTF-16 units that are no character",
     Utf16LeFile(U"[S]\r\nk=a") + LoneSurrogate + Utf16Le(U"b"), "S", "k",
     "a\xEF\xBF\xBD"
     "b"},
    {"UTF-16 with an odd last byte", Utf16LeFile(U"[S]\nk=1\n") + "x", "S", "k", "1"},
    {"UTF-16 without its mark is 8-bit text", Utf16Le(U"[S]\r\nk=1\r\n"), "S", "k", Default},
    {"lines ending CR", "[S]\rk=\"v\"\rj=2\r", "S", "k", "v"},
    {"UTF-16 lines ending CR", Utf16LeFile(U"[S]\rk=\"v\"\rj=2"), "S", "k", "v"},
    {"lines ending CR CR LF", "[S]\r\r\nk=\"512\"\r\r\n", "S", "k", "512"},
    {"a stray CR between two lines", "[S]\r\nj=\"255\"\rk=\"512\"\r\n", "S", "j", "255"},
    {"the line after a stray CR", "[S]\r\nj=\"255\"\rk=\"512\"\r\n", "S", "k", "512"},
};

TEST_F(IniFileTest, ReadFindsTheValue) {
    for (const auto& c : ReadCases) {
        const std::string path = Path("read.ini");
        WriteBytes(path, c.File);
        EXPECT_EQ(TIniFile(path).ReadString(c.Section, c.Key, Default), c.Expected) << c.Name;
    }
}

// A file that is not there, a folder that is not there and an empty path are no errors when
// reading: the caller's default comes back.
TEST_F(IniFileTest, ReadGivesTheDefaultWithoutAFile) {
    for (const std::string name : {"none.snd", "missing/none.snd"}) {
        EXPECT_EQ(TIniFile(Path(name)).ReadString("Patterns", "pattern_0", "dflt"), "dflt") << name;
    }
    EXPECT_EQ(TIniFile("").ReadString("Patterns", "pattern_0", "dflt"), "dflt");
}

// Something that exists but is no regular file raises EFileRefused instead of giving the default,
// unlike a path where nothing exists.
TEST_F(IniFileTest, ReadRefusesWhatIsNoRegularFile) {
    fs::create_directory(Path("folder"));
    // A FIFO with no writer would block the open, or the read.
    ASSERT_EQ(mkfifo(Path("fifo.snd").c_str(), 0600), 0);
    // /dev/zero supplies bytes without end, so reading it to the end would not finish.
    for (const std::string& path : {Path("folder"), Path("fifo.snd"), std::string("/dev/zero")}) {
        try {
            (void)TIniFile(path).ReadString("Patterns", "pattern_0", "dflt");
            ADD_FAILURE() << path << " was read";
        } catch (const EFileRefused& refused) {
            EXPECT_EQ(std::string(refused.what()), path + " is not a regular file");
        }
    }
}

TEST_F(IniFileTest, ReadTakesTheFileOnceUntilAWrite) {
    const std::string path = Path("song.snd");
    WriteBytes(path, "[Patterns]\r\npattern_0=\"1,255\"\r\npattern_1=\"1,255\"\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Patterns", "pattern_0", ""), "1,255");
    // Replaced from outside: the object keeps the version its first read took.
    WriteBytes(path, "[Patterns]\r\npattern_0=\"2,255\"\r\npattern_1=\"2,255\"\r\n");
    EXPECT_EQ(ini.ReadString("Patterns", "pattern_1", ""), "1,255");
    // A new object has no earlier read to go by, so it sees the replaced file.
    EXPECT_EQ(TIniFile(path).ReadString("Patterns", "pattern_1", ""), "2,255");
    // A write through the object makes its next read take the file again.
    ini.WriteString("Patterns", "pattern_2", "3,255");
    // "2,255" also shows that the write was worked into the file on disk: had it gone into the
    // text of the first read, pattern_0 would be back at "1,255".
    EXPECT_EQ(ini.ReadString("Patterns", "pattern_0", ""), "2,255");
    EXPECT_EQ(ini.ReadString("Patterns", "pattern_2", ""), "3,255");
}

TEST_F(IniFileTest, RefusesAFileOverTheLimit) {
    const std::string path = Path("big.snd");
    // The x's alone come to MaxIniFileBytes, so the lines before them take the file over the
    // limit. The key stands well inside the limit, yet the read must throw rather than answer from
    // the first part.
    WriteBytes(path, "[Patterns]\r\npattern_0=\"1,255\"\r\n;" + std::string(MaxIniFileBytes, 'x'));
    EXPECT_THROW((void)TIniFile(path).ReadString("Patterns", "pattern_0", ""), EFileRefused);
    // Nor is it rewritten: a write could only keep part of it.
    TIniFile ini(path);
    // Reading such a file raises EFileRefused, but a write to it raises EIniFileException, as the
    // other failed writes do.
    EXPECT_THROW(ini.WriteString("Patterns", "pattern_1", "1,255"), EIniFileException);
}

TEST_F(IniFileTest, ReadGivesAtMost2047Characters) {
    std::string value;
    for (int i = 0; i < 3000; ++i) {
        // The letters run through the alphabet, so a value cut at the wrong end or shifted by one
        // character differs from the expected one.
        value += static_cast<char>('a' + i % 26);
    }
    const std::string path = Path("long.ini");
    // The lengths lie on both sides of the limit: 2046 and 2047 come back whole, 2048 loses one
    // character and 3000 loses 953.
    for (const std::size_t length : {2046u, 2047u, 2048u, 3000u}) {
        const std::string v = value.substr(0, length);
        WriteBytes(path, "[S]\nplain=" + v + "\nquoted=\"" + v + "\"\n");
        const TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("S", "plain", ""), v.substr(0, 2047)) << length;
        // The quotes come off before the cut and do not count towards it: 2047 characters take
        // 2049 bytes with their quotes and still come back whole.
        EXPECT_EQ(ini.ReadString("S", "quoted", ""), v.substr(0, 2047)) << length;
    }
}

// A line break inside a name or value would start a new line in the file, so the write is refused
// and nothing changes.
TEST_F(IniFileTest, RefusesLineBreaksAndNuls) {
    const std::string path = Path("song.snd");
    const std::string before = "[Patterns]\r\npattern_0=\"512,255\"\r\n";
    WriteBytes(path, before);
    // The NUL needs its length spelled out; made from the bare literal, the string would be empty.
    for (const std::string& bad :
         std::vector<std::string>{"\r", "\n", "\r\n", std::string("\0", 1)}) {
        // The break stands at the end of the name, where a blank would be trimmed off; it must be
        // refused, not trimmed.
        ExpectWriteFails(path, "Patterns" + bad, "pattern_0", "v");
        ExpectWriteFails(path, "Patterns", "pattern_0" + bad, "v");
        ExpectWriteFails(path, "Patterns", "pattern_0", "\"512," + bad + "255\"");
        ExpectWriteFails(Path("new.snd"), "Patterns", "pattern_0", bad);
    }
    EXPECT_EQ(ReadBytes(path), before);
}

// Names that a line could hold but no reading would find again are refused; names that only
// look like them are written and read back.
TEST_F(IniFileTest, WritesOnlyNamesThatReadBack) {
    const std::string path = Path("song.snd");
    const std::string before = "[Patterns]\r\npattern_0=\"512,255\"\r\n";
    WriteBytes(path, before);
    // In a header the first ] closes the name, so "Pat]terns" would read back as "Pat". A line
    // that starts with ; is a comment and one that starts with [ a header, and the first equal
    // sign ends the key. " ;k" shows that the blanks are trimmed before the first character is
    // judged.
    const struct {
        const char* Section;
        const char* Key;
    } refused[] = {
        {"Pat]terns", "pattern_0"}, {"Patterns]", "pattern_0"}, {"]", "k"},
        {"Patterns", ";pattern_0"}, {"Patterns", " ;k"},        {"Patterns", "[k"},
        {"Patterns", "[k]"},        {"Patterns", "k=1"},        {"Patterns", "="},
    };
    for (const auto& name : refused) {
        ExpectWriteFails(path, name.Section, name.Key, "v");
        ExpectWriteFails(Path("new.snd"), name.Section, name.Key, "v");
    }
    EXPECT_EQ(ReadBytes(path), before);

    // The same characters do no harm elsewhere: a header's line starts with its own [, so a ; or a
    // further [ after it is part of the name, and within a key ; ] and [ matter only at the start.
    // Empty names are allowed and read back too.
    const struct {
        const char* Section;
        const char* Key;
    } accepted[] = {
        {"[Patterns", "k"}, {";Patterns", "k"}, {"Patterns", "k;"}, {"Patterns", "k]"},
        {"Patterns", "k["}, {"", "k"},          {"Patterns", ""},   {"a b", "c d"},
    };
    for (const auto& name : accepted) {
        // The value spells out its own section and key, so a read that lands on another row's line
        // shows which one it found.
        const std::string value = std::string(name.Section) + "|" + name.Key;
        EXPECT_NO_THROW(TIniFile(path).WriteString(name.Section, name.Key, value))
            << name.Section << " " << name.Key;
    }
    // Reading starts only after all the writes, so a later write that spoiled an earlier line is
    // noticed.
    for (const auto& name : accepted) {
        EXPECT_EQ(TIniFile(path).ReadString(name.Section, name.Key, Default),
                  std::string(name.Section) + "|" + name.Key)
            << name.Section << " " << name.Key;
    }
}

// A UTF-16 file holds characters, so text that is not UTF-8 has no form in it.
TEST_F(IniFileTest, RefusesTextThatAUtf16FileCannotHold) {
    const std::string path = Path("unicode.snd");
    const std::string before = Utf16LeFile(U"[Patterns]\r\npattern_0=\"512,255\"\r\n");
    WriteBytes(path, before);
    // Four ways not to be UTF-8: a byte that does not occur in it, a two-byte sequence without its
    // second byte, an encoded surrogate (U+D800), and NUL in two bytes where one would do.
    for (const char* bad : {"\xFF", "\xC3", "\xED\xA0\x80", "\xC0\x80"}) {
        ExpectWriteFails(path, "Patterns", "pattern_0", bad);
        ExpectWriteFails(path, "Patterns", bad, "v");
        ExpectWriteFails(path, bad, "pattern_0", "v");
        // An 8-bit file takes the same bytes as they are.
        TIniFile(Path("plain.snd")).WriteString("Patterns", "pattern_0", bad);
        // The bytes come back unchanged, so it is the target file's encoding that decides whether
        // such text is refused.
        EXPECT_EQ(TIniFile(Path("plain.snd")).ReadString("Patterns", "pattern_0", ""), bad);
    }
    EXPECT_EQ(ReadBytes(path), before);
}

// The files created in and renamed into a folder, counted from the moment of its creation.
class FolderWatch {
  public:
    // Without IN_NONBLOCK the last read in Drain would wait for further events; with it, read
    // returns -1 once the queue is empty and the loop ends.
    explicit FolderWatch(const std::string& folder) : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(FFd, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    }
    ~FolderWatch() { close(FFd); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Reads the events so far; the counts below add them up.
    void Drain() {
        // The events are read in place through a cast pointer, so the buffer needs the alignment
        // of inotify_event.
        alignas(inotify_event) char events[4096];
        ssize_t got = 0;
        while ((got = read(FFd, events, sizeof events)) > 0) {
            // One read can return several events, each a fixed header followed by len bytes of
            // name, padding included; the step at the end of the loop has to add both to reach the
            // next header.
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                // A replacement shows up twice: creating the temporary file counts here, and its
                // rename to the final name counts in the next line.
                Created += (event->mask & IN_CREATE) != 0 ? 1 : 0;
                Renamed += (event->mask & IN_MOVED_TO) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // Running totals since the watch was made; Drain adds to them and does not reset them.
    int Created = 0;
    int Renamed = 0;

  private:
    int FFd;
};

// Held writes show in the object's own reads but not in the file; Commit works them in, in order,
// with a single replace. pattern_0 is written as "a" and then as "d" under other spellings of its
// names, so one line with "d" remains, spelled as in the file.
TEST_F(IniFileTest, BatchMakesAllItsWritesWithOneReplace) {
    const std::string path = Path("song.snd");
    const std::string old = "[Patterns]\r\npattern_0=old\r\n[Other]\r\nkeep=1\r\n";
    WriteBytes(path, old);
    TIniFile ini(path);
    {
        TIniBatch batch(ini);
        // Made after WriteBytes, so the creation of the song file itself is not counted.
        FolderWatch watch(FFolder);
        ini.WriteString("Patterns", "pattern_0", "a");
        ini.WriteString("Patterns", "pattern_1", "b");
        ini.WriteString("New", "k", "c");
        ini.WriteString("patterns", "PATTERN_0", "d");
        EXPECT_EQ(ReadBytes(path), old) << "a held write reached the file";
        EXPECT_EQ(ini.ReadString("Patterns", "pattern_0", ""), "d") << "its own reads see them";
        EXPECT_EQ(TIniFile(path).ReadString("Patterns", "pattern_0", ""), "old");
        // The object takes one batch at a time; a second one is refused while the first is alive.
        EXPECT_THROW(TIniBatch{ini}, std::logic_error);

        // The writes go into the file as it stands when they are made, not as it was read.
        TIniFile(path).WriteString("Other", "keep", "2");
        watch.Drain();
        // The write from outside has already made one rename; taking it off leaves those of
        // Commit.
        const int renamedBefore = watch.Renamed;
        batch.Commit();
        watch.Drain();
        EXPECT_EQ(watch.Renamed - renamedBefore, 1) << "one replace of the file";
        // Created is counted from the start of the watch: one file for the write from outside and
        // one for Commit. The four held writes made none.
        EXPECT_EQ(watch.Created, 2) << "one temporary file for each replace";
    }
    // keep=2 came from outside after the batch had begun; a Commit based on the object's earlier
    // read would have put keep=1 back.
    EXPECT_EQ(ReadBytes(path), "[Patterns]\r\npattern_0=d\r\npattern_1=b\r\n"
                               "[Other]\r\nkeep=2\r\n[New]\r\nk=c\r\n");
    // Past the batch, each write reaches the file at once again.
    ini.WriteString("Patterns", "pattern_1", "e");
    EXPECT_EQ(TIniFile(path).ReadString("Patterns", "pattern_1", ""), "e");
    EXPECT_EQ(Entries(), std::vector<std::string>{"song.snd"});
}

// A replacement puts a new file under the old name while the old one still exists, so the inode
// number changes; an unchanged number means the file was not replaced.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// A file as pieces that alternate: kept, erased, kept, ... The erase must leave exactly the
// kept pieces, byte for byte, and replace the file only when there was something to erase.
struct TEraseCase {
    const char* Name;
    std::vector<std::string> Pieces;
    const char* Section;
};

// Pieces at even positions stay and those at odd positions go. A row with one piece erases
// nothing, and an empty piece at the end means that the erased part ran to the end of the file.
const TEraseCase EraseCases[] = {
    {"the first section, below lines that belong to none",
     {"; songs\r\nk=top\r\n", "[Sound Front]\r\nWaveform=sine\r\n", "[Patterns]\r\np=1\r\n"},
     "Sound Front"},
    {"a section in the middle",
     {"[A]\r\nx=1\r\n", "[Sound Rear]\r\nk=1\r\n", "[B]\r\ny=2\r\n"},
     "Sound Rear"},
    {"the last section, its last line unterminated",
     {"[Patterns]\r\np=1\r\n", "[S]\r\nk=1", ""},
     "S"},
    {"a missing section leaves the file", {"[A]\r\nx=1\r\n[B]\r\n"}, "C"},
    {"a name like a key is no section", {"[A]\r\nC=1\r\n"}, "C"},
    {"LF lines", {"[A]\nx=1\n", "[S]\nk=1\n\n", "[B]\n"}, "S"},
    {"CR lines", {"[A]\rx=1\r", "[S]\rk=1\r", "[B]\r"}, "S"},
    {"without regard to case or the blanks and remark of its header",
     {"[A]\n", "  [ sound front ] ; x\nk=1\n", "[B]\n"},
     "Sound Front"},
    // A section runs to the next header, so a comment just above the next section goes with the
    // erased one; one above the erased header belongs to the section before and stays.
    {"comments and blank lines between sections",
     {"[A]\r\nx=1\r\n\r\n; sounds\r\n", "[S]\r\nk=1\r\n\r\n; patterns\r\n\r\n", "[B]\r\n"},
     "S"},
    {"every section of the name, so that no reading finds one",
     {"[S]\nk=1\n", "[Sound Left]\nk=2\n", "[T]\n", "[sound left]\nk=3\n", ""},
     "Sound Left"},
    {"after a UTF-8 mark", {Utf8Mark, "[S]\r\nk=1\r\n", "[B]\r\n"}, "S"},
    {"a UTF-16 file, its mark and odd last byte kept",
     {Utf16LeFile(U"[A]\r\n"), Utf16Le(U"[S]\r\nk=\u00e4\r\n"), Utf16Le(U"[B]\r\n") + "x"},
     "S"},
};

TEST_F(IniFileTest, EraseSectionTakesOutOnlyItsLines) {
    for (const auto& c : EraseCases) {
        std::string before;
        std::string after;
        for (std::size_t i = 0; i < c.Pieces.size(); ++i) {
            before += c.Pieces[i];
            // Every second piece is left out, so {"[A]..", "[S]..", "[B].."} gives all three
            // before the erase and "[A]..[B].." after it.
            after += i % 2 == 0 ? c.Pieces[i] : "";
        }
        const std::string path = Path("erase.ini");
        WriteBytes(path, before);
        const ino_t inode = InodeOf(path);
        TIniFile(path).EraseSection(c.Section);
        EXPECT_EQ(ReadBytes(path), after) << c.Name;
        // Both sides are yes or no: the inode changes exactly when there was something to erase,
        // so a missing section must not cause a rewrite.
        EXPECT_EQ(InodeOf(path) != inode, after != before) << c.Name << ": replaced or not";
        // Where the section stood twice, erasing just the first would let this read find the
        // second.
        EXPECT_EQ(TIniFile(path).ReadString(c.Section, "k", "<none>"), "<none>") << c.Name;
    }
    // Erasing from a file that is not there makes none.
    TIniFile(Path("missing.ini")).EraseSection("S");
    EXPECT_EQ(Entries(), std::vector<std::string>{"erase.ini"});
}

// Erases and writes share one queue, and their order counts: "Sound Rear" is erased and then
// written, so its old k=2 is gone and k=3 remains. The other order would have erased the new key
// as well.
TEST_F(IniFileTest, BatchHoldsErasesWithItsWrites) {
    const std::string path = Path("song.snd");
    const std::string old =
        "[Sound Front]\r\nk=1\r\n[Patterns]\r\np=old\r\n[Sound Rear]\r\nk=2\r\n";
    WriteBytes(path, old);
    TIniFile ini(path);
    {
        TIniBatch batch(ini);
        FolderWatch watch(FFolder);
        ini.EraseSection("Sound Front");
        ini.WriteString("Patterns", "p", "new");
        ini.EraseSection("Sound Rear");
        ini.WriteString("Sound Rear", "k", "3");
        EXPECT_EQ(ReadBytes(path), old) << "a held erase reached the file";
        EXPECT_EQ(ini.ReadString("Sound Front", "k", "none"), "none") << "its own reads see it";
        EXPECT_EQ(ini.ReadString("Sound Rear", "k", "none"), "3");
        batch.Commit();
        watch.Drain();
        // No write from outside happens here, so the count is that of Commit alone.
        EXPECT_EQ(watch.Renamed, 1) << "one replace of the file";
    }
    // A write after the erase starts the section afresh at the end.
    EXPECT_EQ(ReadBytes(path), "[Patterns]\r\np=new\r\n[Sound Rear]\r\nk=3\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"song.snd"});
}

// However a batch ends without its writes (dropped, a refused write, a commit that fails), the
// file stays byte for byte, nothing is left beside it, and the object writes at once again.
TEST_F(IniFileTest, BatchThatDoesNotCommitLeavesTheFile) {
    // End is called inside the batch's scope after two held writes and brings about the row's way
    // of ending; the lambdas capture nothing, so they convert to plain function pointers.
    const struct {
        const char* Name;
        std::string File;
        void (*End)(TIniFile& ini, TIniBatch& batch);
    } cases[] = {
        {"dropped", "[Patterns]\r\npattern_0=old\r\n", [](TIniFile&, TIniBatch&) {}},
        {"refused write", "[Patterns]\r\npattern_0=old\r\n",
         [](TIniFile& ini, TIniBatch&) {
             // The line break is refused by WriteString at once, before any commit.
             EXPECT_THROW(ini.WriteString("Patterns", "pattern_2", "a\nb"), EIniFileException);
         }},
        {"commit that fails", Utf16LeFile(U"[Patterns]\r\npattern_0=old\r\n"),
         [](TIniFile& ini, TIniBatch& batch) {
             // Accepted while it is held: that 0xFF has no form in this UTF-16 file comes out only
             // when Commit works the write into it.
             ini.WriteString("Patterns", "pattern_2", "\xFF");
             try {
                 batch.Commit();
                 ADD_FAILURE() << "no error";
             } catch (const EIniFileException& error) {
                 EXPECT_EQ(std::string(error.what()), "Unable to write to " + ini.FileName());
             }
         }},
    };
    for (const auto& c : cases) {
        const std::string path = Path("song.snd");
        WriteBytes(path, c.File);
        TIniFile ini(path);
        {
            TIniBatch batch(ini);
            ini.WriteString("Patterns", "pattern_0", "new");
            ini.WriteString("Patterns", "pattern_1", "new");
            // The scope closes right after this without a successful Commit, so the batch's
            // destructor must drop the held writes and release the object.
            c.End(ini, batch);
        }
        EXPECT_EQ(ReadBytes(path), c.File) << c.Name;
        EXPECT_EQ(Entries(), std::vector<std::string>{"song.snd"}) << c.Name;
        // The object must also forget the held values in its own reads, not just keep them out of
        // the file.
        EXPECT_EQ(ini.ReadString("Patterns", "pattern_1", "none"), "none") << c.Name;
        ini.WriteString("Patterns", "pattern_1", "later");
        // Had the dropped writes stayed queued, this later write would have carried pattern_0=new
        // into the file with it.
        EXPECT_EQ(TIniFile(path).ReadString("Patterns", "pattern_0", ""), "old") << c.Name;
        EXPECT_EQ(TIniFile(path).ReadString("Patterns", "pattern_1", ""), "later") << c.Name;
    }
}

// The path can fail at each stage: a missing folder, a folder as the target, a file in place of a
// folder, a FIFO, and no name at all.
TEST_F(IniFileTest, UnwritablePlacesRaiseTheErrorWithThePath) {
    fs::create_directory(Path("folder.snd"));
    WriteBytes(Path("plain"), "x");
    ExpectWriteFails(Path("missing/song.snd"));
    ExpectWriteFails(Path("folder.snd"));
    ExpectWriteFails(Path("plain/song.snd"));
    ASSERT_EQ(mkfifo(Path("fifo.snd").c_str(), 0600), 0);
    ExpectWriteFails(Path("fifo.snd"));
    ExpectWriteFails("");
}

// Replacing a file by rename needs write permission on the folder, not on the file, so a read-only
// file has to be refused by a check of its own; the rename would simply go through.
TEST_F(IniFileTest, ReadOnlyFileRaisesTheError) {
    const std::string path = Path("song.snd");
    WriteBytes(path, "[Patterns]\r\npattern_0=\"512,255\"\r\n");
    if (!MakeUnwritable(path, 0444)) {
        GTEST_SKIP() << "this file system cannot make a file unwritable for root";
    }
    ExpectWriteFails(path);
}

// Here the file itself may be writable, but no temporary file can be made beside it, so replacing
// an old file and creating a new one both fail.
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
    // The new contents come to 60 bytes (12 + 27 + 21), so the temporary file breaks off after 20.
    // The old file, 54 bytes long, must stay whole and the partial one must go.
    small.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExpectWriteFails(path, "Patterns", "pattern_0", "\"512,1,2,3,255\"");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(IniFileTest, WriteKeepsThePermissions) {
    const std::string path = Path("song.snd");
    // The rename puts a newly made file in place of the old one, so the old mode has to be carried
    // over to it; 0604 and 0751 are modes that a umask would hardly give by chance.
    for (const mode_t mode : {0600, 0640, 0604, 0751}) {
        WriteBytes(path, "[Patterns]\r\n");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        TIniFile(path).WriteString("Patterns", "pattern_0", "1");
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
    }
    for (const mode_t mask : {022, 027, 0}) {
        const std::string fresh = Path("fresh" + std::to_string(mask) + ".snd");
        // The umask belongs to the whole process, so it is put back straight after the write and
        // before the check can fail.
        const mode_t previous = umask(mask);
        TIniFile(fresh).WriteString("Patterns", "pattern_0", "1");
        umask(previous);
        // A file that did not exist gets the usual mode under the umask: 022 gives 0644, 027 gives
        // 0640 and 0 gives 0666.
        EXPECT_EQ(ModeOf(fresh), 0666 & ~mask) << std::oct << mask;
    }
}

TEST_F(IniFileTest, SymbolicLinkKeepsPointingAtTheUpdatedFile) {
    fs::create_directory(Path("songs"));
    fs::create_directory(Path("links"));
    const std::string real = Path("songs/real.snd");
    WriteBytes(real, "[Patterns]\r\npattern_0=old\r\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // A relative link counts from the folder it lies in, so second.snd leads to links/first.snd
    // and from there to songs/real.snd. Resolving it from the working directory would miss the
    // file.
    fs::create_symlink("../songs/real.snd", Path("links/first.snd"));
    fs::create_symlink("first.snd", Path("links/second.snd"));
    fs::create_symlink("gone.snd", Path("songs/dangling.snd"));

    TIniFile(Path("links/second.snd")).WriteString("Patterns", "pattern_0", "new");
    EXPECT_EQ(ReadBytes(real), "[Patterns]\r\npattern_0=new\r\n");
    EXPECT_EQ(ModeOf(real), 0640u);
    // The rename must hit the end of the chain; done on the path as given, it would put a regular
    // file in place of the link and leave real.snd old.
    EXPECT_EQ(fs::read_symlink(Path("links/first.snd")), "../songs/real.snd");
    EXPECT_EQ(fs::read_symlink(Path("links/second.snd")), "first.snd");
    EXPECT_EQ(TIniFile(Path("links/second.snd")).ReadString("Patterns", "pattern_0", ""), "new");

    // A link to a missing file is no error: the write creates the file it names, in the link's
    // folder, and the link stays.
    TIniFile(Path("songs/dangling.snd")).WriteString("Patterns", "pattern_0", "1");
    EXPECT_EQ(fs::read_symlink(Path("songs/dangling.snd")), "gone.snd");
    EXPECT_EQ(ReadBytes(Path("songs/gone.snd")), "[Patterns]\r\npattern_0=1\r\n");
    // Both folders are listed because the temporary file belongs beside the real target; nothing
    // may be left there or beside the links.
    EXPECT_EQ(Entries("songs"), (std::vector<std::string>{"dangling.snd", "gone.snd", "real.snd"}));
    EXPECT_EQ(Entries("links"), (std::vector<std::string>{"first.snd", "second.snd"}));
}

TEST_F(IniFileTest, LinkLoopRaisesTheError) {
    fs::create_symlink("b.snd", Path("a.snd"));
    fs::create_symlink("a.snd", Path("b.snd"));
    // Both links exist but lead to no file, so the helper compares no bytes here; it checks the
    // message, that the link is still there, and the folder's entries.
    ExpectWriteFails(Path("a.snd"));
}

} // namespace
