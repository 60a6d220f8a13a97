// Runs the built qmv-render as a separate program on real song files and checks what it writes,
// prints and returns.

#include "MidiWriter.h"
#include "ProgramTest.h"
#include "SongFile.h"
#include "SongMidi.h"
#include "SongWave.h"

#include <algorithm>

namespace {

namespace fs = std::filesystem;

const std::string Song = "[Patterns]\r\n"
                         "pattern_0=\"512,1,5,8,255\"\r\n"
                         "pattern_1=\"512,25,27,29,30,255\"\r\n"
                         "pattern_2=\"512,0,0,0,255\"\r\n"
                         "pattern_3=\"512,41,255\"\r\n";

// The song above as the store holds it.
TSongPatterns TuneSong() {
    TSongPatterns song{};
    for (auto& track : song)
        std::fill(track.begin(), track.begin() + SongLength, EndMark);
    const std::vector<std::vector<std::uint8_t>> tracks = {
        {1, 5, 8}, {25, 27, 29, 30}, {0, 0, 0}, {41}};
    for (std::size_t t = 0; t < 4; ++t)
        std::copy(tracks[t].begin(), tracks[t].end(), song[t].begin());
    return song;
}

// What the song above sounds as, by the library's rule, with the file's header.
std::string Expected(SongChannels channels) {
    const std::vector<std::int16_t> samples = RenderSong(TuneSong(), channels);
    const std::vector<std::uint8_t> header =
        SongWaveHeader(channels, static_cast<std::uint32_t>(4 * StepFrames));
    std::string bytes(header.begin(), header.end());
    bytes.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    return bytes;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "stdout" && entry.path().filename() != "stderr")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class QmvRender : public ProgramTest {
  protected:
    Outcome Render(const std::vector<std::string>& args) { return Run(QMV_RENDER_PATH, args); }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(In(name), std::ios::binary) << bytes;
    }
};

} // namespace

TEST_F(QmvRender, WritesTheSongsSoundInEachLayout) {
    Write("tune.snd", Song);
    const struct {
        std::vector<std::string> args;
        std::string file;
        SongChannels channels;
    } cases[] = {
        {{In("tune.snd")}, "tune.wav", SongChannels::Stereo},
        {{"--channels=1", In("tune.snd"), "-o", In("mono.wav")}, "mono.wav", SongChannels::Mono},
        {{"-c", "4", "-o" + In("four.wav"), In("tune.snd")}, "four.wav", SongChannels::Four},
        {{"--ch", "2", "--", In("tune.snd")}, "tune.wav", SongChannels::Stereo},
    };
    for (const auto& c : cases) {
        fs::remove(In(c.file));
        const Outcome result = Render(c.args);
        EXPECT_EQ(result.Status, 0) << c.file << ": " << result.Err;
        EXPECT_EQ(result.Err, "") << "no progress line where no one watches";
        EXPECT_EQ(ReadText(In(c.file)), Expected(c.channels)) << c.file;
    }

    // Another program's reading of the headers.
    if (Available("sox")) {
        for (const auto& [file, channels] :
             {std::pair{"mono.wav", "1"}, std::pair{"tune.wav", "2"}, std::pair{"four.wav", "4"}}) {
            const Outcome info = Run("sox", {"--i", In(file)});
            EXPECT_NE(info.Out.find(std::string("Channels       : ") + channels), std::string::npos)
                << info.Out << info.Err;
            EXPECT_NE(info.Out.find("Sample Rate    : 96000"), std::string::npos) << info.Out;
            EXPECT_NE(info.Out.find("00:00:00.40 = 38400 samples"), std::string::npos) << info.Out;
        }
    }

    // Standard output takes the same bytes, and the default file is left alone.
    fs::remove(In("tune.wav"));
    const Outcome piped = Render({In("tune.snd"), "-o", "-", "-c4"});
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out, Expected(SongChannels::Four));
    EXPECT_FALSE(fs::exists(In("tune.wav")));
    EXPECT_FALSE(fs::exists(In("-")));
}

TEST_F(QmvRender, WritesTheSongsNotesAsMidiByNameOrByFormat) {
    Write("tune.snd", Song);
    const std::vector<std::uint8_t> bytes = MidiFileBytes(SongToMidi(TuneSong(), "tune"));
    const std::string midi(bytes.begin(), bytes.end());
    const std::string wave = Expected(SongChannels::Stereo);
    const struct {
        std::vector<std::string> args;
        std::string file; // empty: standard output
        const std::string& expected;
    } cases[] = {
        {{In("tune.snd"), "-o", In("out.mid")}, "out.mid", midi},
        {{In("tune.snd"), "-o", In("OUT.Midi")}, "OUT.Midi", midi},
        {{"--format=midi", In("tune.snd")}, "tune.mid", midi},
        {{"-f", "MIDI", In("tune.snd"), "-o", In("notes.wav")}, "notes.wav", midi},
        {{"-f", "wav", In("tune.snd"), "-o", In("sound.mid")}, "sound.mid", wave},
        {{"-fmidi", "-o", "-", In("tune.snd")}, "", midi},
        {{"-o", "-", In("tune.snd")}, "", wave},
    };
    for (const auto& c : cases) {
        const Outcome result = Render(c.args);
        EXPECT_EQ(result.Status, 0) << c.args.front() << ": " << result.Err;
        EXPECT_EQ(c.file.empty() ? result.Out : ReadText(In(c.file)), c.expected)
            << c.args.front() << " " << c.file;
    }
    EXPECT_FALSE(fs::exists(In("tune.wav")));
}

TEST_F(QmvRender, AnEmptySongIsAFileWithNoFrames) {
    Write("empty.SND", "[Patterns]\r\npattern_0=\"512,255\"\r\npattern_1=\"512,255\"\r\n"
                       "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n");
    const Outcome result = Render({In("empty.SND")});
    EXPECT_EQ(result.Status, 0) << result.Err;
    const std::vector<std::uint8_t> header = SongWaveHeader(SongChannels::Stereo, 0);
    EXPECT_EQ(ReadText(In("empty.wav")), std::string(header.begin(), header.end()));
}

TEST_F(QmvRender, ARefusedSongLeavesNoFileAndSaysWhy) {
    Write("bad.snd", "[Patterns]\r\npattern_0=\"512,1,2,255\"\r\npattern_1=\"512,3,x,255\"\r\n");
    Write("short.snd", "[Patterns]\r\npattern_0=\"512,1,2,255\"\r\n");
    Write("tune.snd", Song);
    Write("kept.wav", "old");
    fs::create_directory(In("folder.snd"));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{In("bad.snd")}, In("bad.snd") + ": pattern_1: 'x' is not a valid integer value"},
        {{In("bad.snd"), "-o", In("kept.wav")},
         In("bad.snd") + ": pattern_1: 'x' is not a valid integer value"},
        {{In("short.snd")}, In("short.snd") + ": pattern_1: '' is not a valid integer value"},
        {{In("none.snd")}, "cannot read '" + In("none.snd") + "': No such file or directory"},
        {{In("folder.snd")}, "cannot read '" + In("folder.snd") + "': Is a directory"},
        {{In("tune.snd"), "-o", In("no/where.wav")},
         "cannot write '" + In("no/where.wav") + "': No such file or directory"},
        {{In("bad.snd"), "--format", "midi"},
         In("bad.snd") + ": pattern_1: 'x' is not a valid integer value"},
        {{In("tune.snd"), "-o", In("no/where.mid")},
         "cannot write '" + In("no/where.mid") + "': No such file or directory"},
    };
    const std::vector<std::string> before = Entries(Folder);
    for (const auto& c : cases) {
        const Outcome result = Render(c.args);
        EXPECT_EQ(result.Status, 1) << c.message;
        EXPECT_EQ(result.Err, "qmv-render: " + c.message + "\n");
        EXPECT_EQ(Entries(Folder), before) << c.message;
    }
    EXPECT_EQ(ReadText(In("kept.wav")), "old");
}

TEST_F(QmvRender, UsageErrorsGiveStatusTwoAndTheUsage) {
    Write("tune.snd", Song);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no song given"},
        {{In("tune.snd"), In("tune.snd")},
         "unexpected argument '" + In("tune.snd") + "' (one song at a time)"},
        {{In("tune.snd"), "--channels", "3"}, "--channels: '3' is not 1, 2 or 4"},
        {{In("tune.snd"), "--channels"}, "option '--channels' needs a value"},
        {{In("tune.snd"), "--colour"}, "unknown option '--colour'"},
        {{In("tune.snd"), "--format", "mp3"}, "--format: 'mp3' is not wav or midi"},
    };
    for (const auto& c : cases) {
        const Outcome result = Render(c.args);
        EXPECT_EQ(result.Status, 2) << c.message;
        EXPECT_EQ(result.Err, "qmv-render: " + c.message +
                                  "; usage: qmv-render [OPTION]... SONG.snd (see --help)\n");
    }
    EXPECT_FALSE(fs::exists(In("tune.wav")));
    EXPECT_FALSE(fs::exists(In("tune.mid")));

    const Outcome help = Render({"--help"});
    EXPECT_EQ(help.Status, 0);
    for (const char* word : {"--output", "--channels", "1|2|4", "--format", "wav|midi", "--version",
                             "standard output"})
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;
    const Outcome version = Render({"--vers"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "qmv-render " QMV_VERSION "\n");
}
