// The song value and its one reader and writer: a read builds the file's whole song, a write then
// a read gives the song back with the bytes a save has always written, a file that is no song is
// refused with what it looks like, and the rule that a track ends at its first end mark.

#include "Song.h"

#include "SongFile.h"

#include <gtest/gtest.h>

#include "FileBytes.h"
#include "SongSketch.h"
#include "TempFolder.h"

#include <random>

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;
using testsongs::Sketch;

// The song without the hidden steps 250..254, which no file holds.
Song Shown(Song song) {
    // The parameter is a copy, so the caller's song keeps its hidden steps. Both sides of a
    // comparison go through here, because a song that was written and read back may differ from
    // the first one there.
    for (auto& track : song.Tracks) {
        std::fill(track.begin() + SongLength, track.end(), RestStep);
    }
    return song;
}

// Three tracks give the tone length 300 and the last gives 0x20, so the result shows which one
// wins. The two 9s after the first 255 must not reach the track.
TEST(Song, AReadBuildsTheFilesWholeSong) {
    TempFolder folder;
    const std::string path = folder / "tune.snd";
    WriteBytes(path, "[Patterns]\r\npattern_0=\"300,1,2,3,255,9,9\"\r\npattern_1=\"300,4\"\r\n"
                     "pattern_2=\"300,255\"\r\npattern_3=\"0x20,0,41,255\"\r\n"
                     "[Sound Rear]\r\nWaveform=sine\r\nAttack=organ\r\n");
    const SongRead read = ReadSong(platform::TIniFile(path));
    Song wanted;
    wanted.Tracks = Sketch({"0:1,2,3", "0:4", "", "0:0,41"});
    // The comparison below covers whole tracks, hidden steps included, so these must hold the
    // rests that a read puts there.
    for (auto& track : wanted.Tracks) {
        std::fill(track.begin() + SongLength, track.end(), RestStep);
    }
    // Hexadecimal 0x20 is 2 * 16 = 32, and the song holds it as decimal text.
    wanted.ToneLength = "32";
    // Section "Rear" belongs to track 1. Its waveform is taken although "organ" is no number for
    // Attack: that one value keeps its default and is reported instead.
    wanted.Sounds[1].Waveform = tgSine;
    EXPECT_EQ(read.Value.Tracks, wanted.Tracks) << "end marks after each track's end";
    EXPECT_EQ(read.Value.ToneLength, "32") << "the last track's, as a number";
    EXPECT_EQ(read.Value.Sounds, wanted.Sounds);
    EXPECT_EQ(read.SoundProblems, (std::vector<SoundProblem>{{1, "Attack", "organ"}}));
    EXPECT_TRUE(TracksEndAtFirstMark(read.Value.Tracks));
}

TEST(Song, AWriteReadsBackAndKeepsTheBytesOfASave) {
    TempFolder folder;
    // The fixed seed makes a failing round come back with the same song on the next run.
    std::mt19937 random(7);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 60; ++round) {
        Song song;
        for (auto& track : song.Tracks) {
            // Rounds 0, 10, 20 and so on fill all 250 shown steps, the case where no end mark is
            // left among them.
            const int length = round % 10 == 0 ? SongLength : pick(0, 60);
            for (int i = 0; i < length; ++i) {
                // 255 is not drawn because it is the end mark: one in the middle would cut the
                // track short when it is read.
                track[i] = static_cast<std::uint8_t>(pick(0, 254));
            }
        }
        song.ToneLength = std::to_string(pick(0, 65535));
        song.Sounds[pick(0, 3)].Envelope = pick(0, 1) == 1;
        const std::string path = folder / ("song" + std::to_string(round) + ".snd");
        const std::string saved = folder / ("saved" + std::to_string(round) + ".snd");
        platform::TIniFile ini(path);
        WriteSong(ini, song);
        platform::TIniFile plain(saved);
        // The save from separate parts is the reference: both files start out missing, so their
        // bytes must be equal.
        SaveSong(plain, song.Tracks, song.ToneLength, song.Sounds);
        ASSERT_EQ(ReadBytes(path), ReadBytes(saved)) << "round " << round;
        ASSERT_EQ(Shown(ReadSong(ini).Value), Shown(song)) << "round " << round;
    }
}

// The Sun case passes its length, 24, because the zero bytes in it would otherwise end the string
// early. In "bad.snd" the values count from 1 with the tone length first, so the 'x' of "512,3,x"
// is value 3.
TEST(Song, AFileThatIsNoSongSaysWhatItIs) {
    TempFolder folder;
    const struct {
        const char* Name;
        std::string Bytes; // empty: no file
        SongReadError::Kind Kind;
        std::string Message;
    } cases[] = {
        {"sun.snd", std::string(".snd\0\0\0\x18\0\0\0\x10\0\0\0\x02\0\0\x1f\x40\0\0\0\x01", 24),
         SongReadError::Kind::SunAudio,
         "sun.snd is not a song of the Q-MV Soundfile Editor (it looks like Sun audio)"},
        {"sounds.snd", "[Sound Front]\r\nWaveform=sine\r\n", SongReadError::Kind::NotASong,
         "sounds.snd is not a song of the Q-MV Soundfile Editor"},
        {"text.snd", "pattern_0=\"512,1,255\"\r\n", SongReadError::Kind::NotASong,
         "text.snd is not a song of the Q-MV Soundfile Editor"},
        {"gone.snd", "", SongReadError::Kind::Unreadable,
         "gone.snd cannot be read: No such file or directory"},
        {"bad.snd", "[Patterns]\r\npattern_0=\"512,1,255\"\r\npattern_1=\"512,3,x\"\r\n",
         SongReadError::Kind::BadField,
         "bad.snd: pattern_1, value 3: 'x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.Name;
        if (!c.Bytes.empty()) {
            WriteBytes(path, c.Bytes);
        }
        try {
            ReadSong(platform::TIniFile(path));
            ADD_FAILURE() << c.Name << " was read";
        } catch (const SongReadError& error) {
            EXPECT_EQ(error.What(), c.Kind) << c.Name;
            EXPECT_EQ(error.what(), c.Message) << c.Name;
            // Describe puts the full path where the message has the bare name: for "gone.snd" the
            // first 8 characters are cut and the rest, " cannot be read: ...", follows the path.
            EXPECT_EQ(error.Describe(path), path + c.Message.substr(std::string(c.Name).size()));
        }
    }
}

// Closing turns each end mark before a track's last note or rest into a rest and leaves the marks
// after it. With 1 at step 0 and 2 at step 5, steps 1 to 4 become 0, giving 1,0,0,0,0,2.
TEST(Song, ATrackEndsAtItsFirstEndMark) {
    const struct {
        const char* Name;
        std::array<std::string, TrackCount> Song;
        bool Ends;
        std::array<std::string, TrackCount> Closed;
    } cases[] = {
        {"empty tracks", {}, true, {}},
        {"full tracks", {"0:1*250", "0:0*250"}, true, {"0:1*250", "0:0*250"}},
        {"a note after a gap", {"0:1 5:2"}, false, {"0:1,0,0,0,0,2"}},
        {"a rest at step 249 alone", {"", "249:0"}, false, {"", "0:0*250"}},
        {"an end mark between notes", {"0:1,255,3"}, false, {"0:1,0,3"}},
    };
    for (const auto& c : cases) {
        TSongPatterns tracks = Sketch(c.Song);
        // This check must come before the closing, which changes the tracks in place and returns
        // whether it had anything to change.
        EXPECT_EQ(TracksEndAtFirstMark(tracks), c.Ends) << c.Name;
        EXPECT_EQ(CloseTrackGaps(tracks), !c.Ends) << c.Name;
        EXPECT_EQ(tracks, Sketch(c.Closed)) << c.Name << ": the hidden steps stay";
        EXPECT_TRUE(TracksEndAtFirstMark(tracks)) << c.Name;
    }
}

} // namespace
