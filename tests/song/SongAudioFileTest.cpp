// The song's rule for the tracks heard, a track's stem, and the audio files besides WAV, with the
// library alone: an encoder the library lacks, asked for through a row of the format table that
// no library has, is refused by name and writes nothing.

#include "SongAudioFile.h"
#include "SongSound.h"
#include "SongWave.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Builds a song from the listed values: the tracks are filled with end marks first, so a list
// shorter than SongLength is ended by the mark after its last value. The copy does not check
// lengths, so a list must fit in the track's array.
TSongPatterns Song(const std::array<std::vector<std::uint8_t>, TrackCount>& tracks) {
    TSongPatterns song{};
    for (std::size_t t = 0; t < TrackCount; ++t) {
        std::fill(song[t].begin(), song[t].begin() + SongLength, EndMark);
        std::copy(tracks[t].begin(), tracks[t].end(), song[t].begin());
    }
    return song;
}

// Reads in binary mode so that the bytes are compared as they are. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(TracksHeard, SoloedTracksWinOverMutedOnes) {
    // Bit 0 is track 0. Muting 0b0010 with no solo leaves 0b1101, while any solo makes the soloed
    // set the answer: a track both muted and soloed, 0b0100 in each, is still heard.
    const struct {
        unsigned Muted, Soloed, Heard;
    } cases[] = {
        {0b0000, 0b0000, 0b1111}, {0b0010, 0b0000, 0b1101}, {0b1111, 0b0000, 0b0000},
        {0b0010, 0b0100, 0b0100}, {0b0100, 0b0100, 0b0100}, {0b0000, 0b1001, 0b1001},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TracksHeard(HeardTracks(c.Muted), HeardTracks(c.Soloed)), HeardTracks(c.Heard))
            << c.Muted << " muted, " << c.Soloed << " soloed";
    }
}

TEST(TracksHeard, ATrackLeftOutSoundsAsRestsAndTheSongKeepsItsLength) {
    // Right, the longest track, holds a value without a note and runs past the others.
    const TSongPatterns song = Song({{{1, 5, 0, 8}, {25, 27}, {0, 0, 41}, {6, 200, 6, 6, 6, 6}}});
    for (const SongChannels channels :
         {SongChannels::Mono, SongChannels::Stereo, SongChannels::Four}) {
        // The values 0 to 15 cover every choice of four tracks, including none and all.
        for (unsigned bits = 0; bits < 16; ++bits) {
            const HeardTracks heard(bits);
            // OnlyTracksHeard turns the notes of the other tracks into rests, so rendering with a
            // heard set must equal rendering this changed song. The equal step counts matter most
            // when the longest track is left out.
            const TSongPatterns rests = OnlyTracksHeard(song, heard);
            EXPECT_EQ(SongSteps(rests), SongSteps(song)) << bits;
            EXPECT_EQ(RenderSong(song, TrackSounds{}, channels, heard), RenderSong(rests, channels))
                << "tracks " << bits << " in " << static_cast<int>(channels) << " channels";
        }
    }
    // The short form of RenderSong must mean default sounds and all tracks heard.
    EXPECT_EQ(RenderSong(song, TrackSounds{}, SongChannels::Stereo, AllTracksHeard),
              RenderSong(song, SongChannels::Stereo));
    // An empty set silences all the tracks, so the 6s of track 3 become rests while its 200, which
    // is not a note, remains.
    const TSongPatterns silent = OnlyTracksHeard(song, {});
    EXPECT_EQ(std::count(silent[3].begin(), silent[3].end(), 200), 1)
        << "a value without a note stays as it was";

    // A stem is its track's channel of the four, as long as the whole song.
    const std::vector<std::int16_t> four = RenderSong(song, SongChannels::Four);
    for (int t = 0; t < TrackCount; ++t) {
        std::vector<std::int16_t> channel;
        // The samples of the four channels are interleaved, so track 2 owns samples 2, 6, 10 and
        // so on.
        for (std::size_t i = static_cast<std::size_t>(t); i < four.size(); i += 4) {
            channel.push_back(four[i]);
        }
        EXPECT_EQ(RenderTrack(song, TrackSounds{}, t), channel) << "track " << t;
    }
    EXPECT_TRUE(TrackHoldsNotes(song, 0));
    EXPECT_FALSE(TrackHoldsNotes(Song({{{0, 0}, {}, {}, {}}}), 0)) << "rests alone";
    EXPECT_FALSE(TrackHoldsNotes(Song({{{}, {}, {}, {}}}), 1));
}

// Upper and lower case make no difference, and .oga counts as Ogg. The dot in "folder.flac/song"
// belongs to the folder, so that path has no extension and no format.
TEST(SongAudioFile, FormatsAreKnownByNameAndByExtension) {
    EXPECT_EQ(AudioFormatNamed("FLAC"), AudioFormat::Flac);
    EXPECT_EQ(AudioFormatNamed("ogg"), AudioFormat::Ogg);
    EXPECT_EQ(AudioFormatNamed("aiff"), std::nullopt);
    EXPECT_EQ(AudioFormatOfPath("a/b.Mp3"), AudioFormat::Mp3);
    EXPECT_EQ(AudioFormatOfPath("song.oga"), AudioFormat::Ogg);
    EXPECT_EQ(AudioFormatOfPath("song.wav"), AudioFormat::Wav);
    EXPECT_EQ(AudioFormatOfPath("folder.flac/song"), std::nullopt);
    EXPECT_EQ(AudioFormatOfPath("song"), std::nullopt);
    // This depends on the installed libsndfile: a build without one of these encoders fails here.
    for (const AudioFormat format :
         {AudioFormat::Wav, AudioFormat::Flac, AudioFormat::Ogg, AudioFormat::Mp3}) {
        EXPECT_TRUE(CanEncode(EncodingOf(format), SongChannels::Stereo))
            << EncodingOf(format).Name << ": Debian's libsndfile writes it";
    }
}

TEST(SongAudioFile, AnEncoderTheLibraryLacksIsRefusedByNameAndNothingIsWritten) {
    TempFolder folder;
    const std::string path = folder.Path() + "/song.xyz";
    // Two targets are tried: one that does not exist and must not appear, and one whose old
    // contents must survive the refusal.
    const std::string kept = folder.Path() + "/kept.xyz";
    { std::ofstream(kept, std::ios::binary) << "old"; }
    // A major format of libsndfile's numbering that no version of it has.
    AudioEncoding lacking = EncodingOf(AudioFormat::Flac);
    // Starts from a working encoding and replaces its name and its format number; the name is what
    // the error message must quote.
    lacking.Name = "Imaginary";
    lacking.SndfileFormat = 0x7F0000 | 0x0002;
    EXPECT_FALSE(CanEncode(lacking, SongChannels::Stereo));
    const std::vector<std::int16_t> samples =
        RenderSong(Song({{{1, 5}, {}, {}, {}}}), SongChannels::Stereo);
    for (const std::string& target : {path, kept}) {
        try {
            WriteSongAudio(target, lacking, SongChannels::Stereo, samples, "song");
            // Without this, a call that returned normally would pass unnoticed, since the checks
            // sit in the catch block.
            ADD_FAILURE() << "an encoder the library lacks was used";
        } catch (const EncoderMissing& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot write '" + target +
                          "': this machine's sound library (libsndfile) has no Imaginary encoder");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadAll(kept), "old");
    // The folder may hold just kept.xyz, so a count of 1 also rules out a leftover under some
    // other name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";

    // Too many channels and a quality out of range are refused the same way.
    EXPECT_THROW(WriteSongAudio(path, EncodingOf(AudioFormat::Mp3), SongChannels::Four,
                                RenderSong(Song({{{1}, {}, {}, {}}}), SongChannels::Four), "song"),
                 std::invalid_argument);
    // The samples and channels are the ones used above; it is the quality of 2.0 that is out of
    // range.
    EXPECT_THROW(
        WriteSongAudio(path, EncodingOf(AudioFormat::Ogg), SongChannels::Stereo, samples, "s", 2.0),
        std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SongAudioFile, WavIsTheSongWaveFileByteForByte) {
    TempFolder folder;
    const TSongPatterns song = Song({{{1, 5}, {25}, {}, {41, 0, 3}}});
    const std::vector<std::int16_t> samples = RenderSong(song, SongChannels::Four);
    WriteSongAudio(folder.Path() + "/a.wav", EncodingOf(AudioFormat::Wav), SongChannels::Four,
                   samples, "song");
    WriteSongWave(folder.Path() + "/b.wav", SongChannels::Four, samples);
    EXPECT_EQ(ReadAll(folder.Path() + "/a.wav"), ReadAll(folder.Path() + "/b.wav"));
    // The encoder that returns bytes in memory must agree with the file as well, so the two ways
    // of producing a WAV cannot drift apart.
    const std::vector<std::uint8_t> encoded =
        EncodeSongAudio(EncodingOf(AudioFormat::Wav), SongChannels::Four, samples, "song");
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), ReadAll(folder.Path() + "/b.wav"));
}
