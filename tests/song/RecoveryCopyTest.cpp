/*
 * Tests that a recovery copy written by WriteRecoveryCopy comes back from ReadRecoveryCopy as it
 * was. A copy begins with the very bytes SaveSong writes, followed by a [Recovery] section naming
 * the song's file and a time, so the tests compare it with a real save as well as with the values
 * read back. The songs come from EmptySong and SongOfLengths, and the files live in a temporary
 * folder. Damaged copies, awkward file names, an older form of the section, file permissions and
 * symbolic links are covered too.
 */
#include "RecoveryCopy.h"

#include "Exceptions.h"
#include "SongFile.h"

#include <gtest/gtest.h>

#include "FileBytes.h"
#include "TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

// The array is zeroed first and then the SongLength playable steps get end marks, so entries past
// SongLength hold 0. Whole songs are compared with ==, which includes those spare entries.
TSongPatterns EmptySong() {
    TSongPatterns song{};
    for (auto& track : song) {
        std::fill(track.begin(), track.begin() + SongLength, EndMark);
    }
    return song;
}

// A song with a track of its own length in each track: length notes, then the end mark.
TSongPatterns SongOfLengths(const std::array<int, TrackCount>& lengths) {
    TSongPatterns song = EmptySong();
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < lengths[static_cast<std::size_t>(t)]; ++i) {
            // The remainder keeps the values in 0 to 41, so none of them can be taken for the end
            // mark. Step 1 of track 2, for example, gets (7 + 2) % 42 = 9.
            song[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>((i * 7 + t) % 42);
        }
    }
    return song;
}

struct CopyCase {
    const char* Name;
    std::array<int, TrackCount> Lengths;
    std::string ToneLength;
    TRecoveryNote Note;
};

// The lengths of 250 leave no end mark in any track, and 65535 is the largest tone length that
// fits in 16 bits. The blanks around a name and the bare "t" as a time show that both texts are
// kept as given.
const CopyCase CopyCases[] = {
    {"a new song", {0, 0, 0, 0}, "512", {"", "2026-12-25T10:00:00.000Z"}},
    {"a song with its file",
     {3, 1, 0, 7},
     "90",
     {"/home/u/songs/tune.snd", "2026-01-02T03:04:05Z"}},
    {"a name with blanks around it", {1, 2, 3, 4}, "1", {"  odd name .snd ", "t"}},
    {"full tracks", {250, 250, 250, 250}, "65535", {"/x/y.snd", "2026-12-25T23:59:59.999Z"}},
};

TEST(RecoveryCopy, HoldsTheTracksSoundsAsASaveWritesThem) {
    TempFolder folder;
    TrackSounds sounds{};
    // Changes a few fields in the first and last track, so that the final comparison would fail if
    // the sounds came back as defaults.
    sounds[0].Waveform = tgSawtooth;
    sounds[3].Envelope = true;
    sounds[3].Release = 40;
    sounds[3].AMLevels[2] = {25, tgSine, 3.0f};
    const TSongPatterns song = SongOfLengths({2, 0, 1, 3});
    const std::string copy = folder / "sounds.snd";
    const std::string saved = folder / "sounds.saved.snd";
    WriteRecoveryCopy(copy, {song, "512", sounds}, {"/songs/tune.snd", "t"});
    platform::TIniFile savedIni(saved);
    SaveSong(savedIni, song, "512", sounds);
    const std::string bytes = ReadBytes(copy);
    const std::string save = ReadBytes(saved);
    EXPECT_EQ(bytes.substr(0, save.size()), save) << "a save's bytes first";
    // rfind with position 0 can match just at the start, so a result of 0 means that the
    // [Recovery] section follows the save directly.
    EXPECT_EQ(bytes.substr(save.size()).rfind("[Recovery]\r\n", 0), 0u);
    EXPECT_EQ(ReadRecoveryCopy(copy).Value.Sounds, sounds);
}

TEST(RecoveryCopy, HoldsWhatASaveWritesAndNamesTheSongAndTheTime) {
    TempFolder folder;
    for (const CopyCase& c : CopyCases) {
        const TSongPatterns song = SongOfLengths(c.Lengths);
        // The case name becomes part of both file names, so it has to be unique and usable as a
        // file name.
        const std::string copy = folder / (std::string(c.Name) + ".snd");
        const std::string saved = folder / (std::string(c.Name) + ".saved.snd");
        // Over an older copy of another song, as each write of a running editor is.
        WriteRecoveryCopy(copy, {EmptySong(), "7", TrackSounds{}}, {"/old.snd", "old"});
        WriteRecoveryCopy(copy, {song, c.ToneLength, TrackSounds{}}, c.Note);
        platform::TIniFile savedIni(saved);
        SaveSong(savedIni, song, c.ToneLength);

        const std::string bytes = ReadBytes(copy);
        const std::string save = ReadBytes(saved);
        EXPECT_EQ(bytes.substr(0, save.size()), save) << c.Name << ": a save's bytes first";
        EXPECT_EQ(bytes.substr(save.size()).rfind("[Recovery]\r\n", 0), 0u) << c.Name;
        // This works because no case has "old" in its song file or time; a new case with that text
        // would fail here.
        EXPECT_EQ(bytes.find("old"), std::string::npos) << c.Name << ": the older copy is gone";

        const TRecoveredSong back = ReadRecoveryCopy(copy);
        EXPECT_EQ(back.Value.Tracks, song) << c.Name;
        EXPECT_EQ(back.Value.ToneLength, c.ToneLength) << c.Name;
        EXPECT_EQ(back.Note.SongFile, c.Note.SongFile) << c.Name;
        EXPECT_EQ(back.Note.Time, c.Note.Time) << c.Name;

        // Load From File reads the copy as any song.
        TSongPatterns loaded = EmptySong();
        // LoadSong returns the tone length as a number while the copy was given it as text, hence
        // the conversion. The empty third argument stands where other callers pass a function that
        // receives the cells.
        EXPECT_EQ(LoadSong(platform::TIniFile(copy), loaded, {}), std::stoi(c.ToneLength));
        EXPECT_EQ(loaded, song) << c.Name;
    }
}

TEST(RecoveryCopy, DamagedOrUnreadableCopiesRaiseAndGiveNothing) {
    TempFolder folder;
    const struct {
        const char* Name;
        std::string Bytes; // none: the copy is missing
        bool Exists;
    } cases[] = {
        {"empty", "", true},
        {"no song in it", "[Recovery]\r\nFile=\"\"\r\nTime=t\r\n", true},
        {"cut short in a track",
         "[Patterns]\r\npattern_0=\"512,1,2,3,255\"\r\npattern_1=\"512,4,5,", true},
        {"a bad field in the last track",
         "[Patterns]\r\npattern_0=\"1,255\"\r\npattern_1=\"1,255\"\r\npattern_2=\"1,255\"\r\n"
         "pattern_3=\"1,2,x,255\"\r\n[Recovery]\r\nFile=\"\"\r\n",
         true},
        {"gone", "", false},
    };
    for (const auto& c : cases) {
        const std::string path = folder / (std::string(c.Name) + ".snd");
        // The "gone" case skips the write, so its path names no file; it must raise the same
        // EConvertError as a copy with bad contents.
        if (c.Exists) {
            WriteBytes(path, c.Bytes);
        }
        EXPECT_THROW(ReadRecoveryCopy(path), platform::EConvertError) << c.Name;
    }
}

TEST(RecoveryCopy, ASongNameOfAnyLengthAndAnyBytesComesBackExactly) {
    TempFolder folder;
    std::string allBytes;
    // Starts at 1 to leave out the zero byte. The counter is an int because an 8-bit one would
    // wrap before reaching 256 and the loop would not end.
    for (int b = 1; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    const std::string names[] = {
        "/songs/two\nlines.snd",
        "/songs/\r\nends\r.snd",
        "/" + std::string(5000, 'a') + ".snd",
        "/" + std::string(2000, '\n') + std::string(3000, '%') + ".snd",
        "  \"quoted\" = ;x [y] %41 .snd  ",
        "/songs/\xC3\xA9t\xC3\xA9 \xFF\xFE.snd",
        allBytes,
        "%",
        "%4",
    };
    const std::string copy = folder / "copy.snd";
    // The names share one path, so a short name is also written over a much longer one, and
    // leftovers of the longer copy would show up in what is read.
    for (const std::string& name : names) {
        const TSongPatterns song = SongOfLengths({1, 2, 3, 4});
        WriteRecoveryCopy(copy, {song, "300", TrackSounds{}}, {name, "t"});
        const TRecoveredSong back = ReadRecoveryCopy(copy);
        // Compared whole, but not printed: the names are long.
        EXPECT_TRUE(back.Note.SongFile == name)
            << name.size() << " bytes, " << back.Note.SongFile.size() << " back";
        EXPECT_EQ(back.Value.Tracks, song);
        EXPECT_EQ(back.Note.Time, "t");
    }
}

TEST(RecoveryCopy, ReadsTheNameOfACopyWrittenBeforeNamesWereEncoded) {
    TempFolder folder;
    const std::string copy = folder / "old.snd";
    // The name holds a bare "%41", which percent-decoding would turn into "A". It must come back
    // unchanged, as must the blank at its start, which the quotes protect.
    WriteBytes(copy, "[Patterns]\r\npattern_0=\"512,1,255\"\r\npattern_1=\"512,255\"\r\n"
                     "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n[Recovery]\r\n"
                     "File=\" /songs/old %41 tune.snd\"\r\nTime=2026-01-01T00:00:00Z\r\n");
    const TRecoveredSong back = ReadRecoveryCopy(copy);
    EXPECT_EQ(back.Note.SongFile, " /songs/old %41 tune.snd");
    EXPECT_EQ(back.Note.Time, "2026-01-01T00:00:00Z");
    EXPECT_EQ(back.Value.Tracks[0][0], 1);
}

TEST(RecoveryCopy, IsForItsUserAloneAndNeverWrittenOrReadThroughALink) {
    TempFolder folder;
    // With the mask cleared, the process takes no permission bits away from new files, so the 0600
    // found below is the writer's own doing. The mask belongs to the whole process and is put back
    // afterwards.
    const mode_t mask = umask(0);
    const std::string copy = folder / "copy.snd";
    WriteRecoveryCopy(copy, {EmptySong(), "512", TrackSounds{}}, {"/a.snd", "t"});
    // The word struct is needed because stat also names the function called below.
    struct stat info {};
    ASSERT_EQ(stat(copy.c_str(), &info), 0);
    // The mask 07777 drops the file type bits from st_mode and leaves the permissions to compare.
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "a new copy";
    chmod(copy.c_str(), 0644);
    WriteRecoveryCopy(copy, {EmptySong(), "512", TrackSounds{}}, {"/a.snd", "t"});
    ASSERT_EQ(stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "a copy that others could read";
    umask(mask);

    // A link planted at a copy's name: the file it points to is neither written nor read.
    const std::string victim = folder / "victim.snd";
    const std::string victimBytes = "[Patterns]\r\npattern_0=\"1,1,255\"\r\n";
    WriteBytes(victim, victimBytes);
    chmod(victim.c_str(), 0644);
    const std::string link = folder / "link.snd";
    std::filesystem::create_symlink(victim, link);
    EXPECT_THROW(WriteRecoveryCopy(link, {EmptySong(), "512", TrackSounds{}}, {"/a.snd", "t"}),
                 platform::EIniFileException);
    EXPECT_THROW(ReadRecoveryCopy(link), platform::Exception);
    // The target must keep its bytes and its mode 0644, and the link must still be a link, so
    // refusing the write may not replace or remove it either.
    EXPECT_EQ(ReadBytes(victim), victimBytes);
    ASSERT_EQ(stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

} // namespace
