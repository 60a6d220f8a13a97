// qmv-render's --tracks, --stems and its formats besides WAV, run as a separate program on real
// song files. What it writes is checked against the library's render of the same song with the
// other tracks made rests, and the encoded files through decoders of their own: sox (FLAC, Ogg
// Vorbis) and sndfile-convert, whose MP3 decoder (mpg123) knows the encoder's delay.

#include "ProgramTest.h"
#include "SongAudioFile.h"
#include "SongMidi.h"
#include "SongSketch.h"
#include "SongSound.h"
#include "SongWave.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

namespace fs = std::filesystem;

// Front 4 steps, Rear 3, Left only rests, Right 1: the song is 4 steps long.
const std::string TuneText = "[Patterns]\r\n"
                             "pattern_0=\"512,1,5,8,13,255\"\r\n"
                             "pattern_1=\"512,25,27,29,255\"\r\n"
                             "pattern_2=\"512,0,0,0,255\"\r\n"
                             "pattern_3=\"512,41,255\"\r\n";

// The same song as TuneText, built directly for the library. The program reads the text and the
// expected sound comes from this, so a change to one needs the same change in the other. A 0 is a
// rest.
TSongPatterns TuneSong() {
    return testsongs::Sketch({"0:1,5,8,13", "0:25,27,29", "0:0*3", "0:41"});
}

// A melody in Front alone, a note a step from c to e'': each step's pitch can be told apart.
const std::vector<std::uint8_t> Melody = {13, 20, 25, 30, 34, 37, 41, 22};

// Every note brings its own comma, so the closing 255 can follow at once: "512,13,20,...,22,255".
// The other three patterns hold no steps, which leaves the melody to set the length.
std::string MelodySong() {
    std::string steps;
    for (const std::uint8_t note : Melody) {
        steps += std::to_string(note) + ",";
    }
    return "[Patterns]\r\npattern_0=\"512," + steps +
           "255\"\r\npattern_1=\"512,255\"\r\n"
           "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n";
}

// Tracks count from 0 here, in the order Front, Rear, Left, Right. The command line counts from 1,
// so its "4,1,4" is {0, 3} here.
HeardTracks Tracks(std::initializer_list<int> tracks) {
    HeardTracks heard;
    for (const int t : tracks) {
        heard.set(static_cast<std::size_t>(t));
    }
    return heard;
}

std::string WaveBytes(SongChannels channels, const std::vector<std::int16_t>& samples) {
    // The header wants frames, not samples, so the count is divided by the channels. This relies
    // on each SongChannels value being the number of channels it stands for.
    const std::vector<std::uint8_t> header = SongWaveHeader(
        channels, static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels)));
    std::string bytes(header.begin(), header.end());
    // The samples are appended as they lie in memory. WAV stores them low byte first, so the
    // result is right only on a little-endian machine.
    bytes.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    return bytes;
}

// Track t of a four-channel render.
std::vector<std::int16_t> Channel(const std::vector<std::int16_t>& four, int t) {
    std::vector<std::int16_t> one;
    // Samples of the four channels alternate, so track 1 is found at 1, 5, 9 and so on.
    for (std::size_t i = static_cast<std::size_t>(t); i < four.size(); i += 4) {
        one.push_back(four[i]);
    }
    return one;
}

// The pitch of a stretch of one channel: rising crossings of a tenth of its peak, counted
// between the first and the last.
double Pitch(const std::int16_t* samples, std::size_t count, int rate) {
    // The peak is kept as an int because the magnitude of -32768 doesn't fit in 16 bits.
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    const int threshold = peak / 10;
    std::vector<std::size_t> rising;
    // A crossing counts only after the signal has been below the negative threshold, so ripples
    // around zero, which lossy encoding can add, aren't taken for extra periods. Starting as false
    // skips a stretch's first, partial wave.
    bool low = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (samples[i] < -threshold) {
            low = true;
        } else if (low && samples[i] > threshold) {
            rising.push_back(i);
            low = false;
        }
    }
    // Silence and stretches too short to measure give 0, which is far from any expected note. It
    // also keeps the division below from having a zero span.
    if (rising.size() < 3) {
        return 0;
    }
    // n crossings enclose n - 1 periods. With 11 of them spread over 1000 samples at 48000 Hz, the
    // pitch is 10 * 48000 / 1000 = 480 Hz.
    return static_cast<double>(rising.size() - 1) * rate /
           static_cast<double>(rising.back() - rising.front());
}

class RenderTracksAndFormats : public ProgramTest {
  protected:
    Outcome Render(const std::vector<std::string>& args) { return Run(QMV_RENDER_PATH, args); }
    void Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the program is started on it. Binary mode keeps the \r\n line ends as
        // given.
        std::ofstream(In(name), std::ios::binary) << bytes;
    }
    // The 16-bit samples of an audio file, as sox decodes it.
    std::vector<std::int16_t> Decoded(const std::string& path) {
        const std::string raw = In("decoded.raw");
        const Outcome sox =
            Run("sox", {path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw});
        EXPECT_EQ(sox.Status, 0) << sox.Err;
        const std::string bytes = ReadText(raw);
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    // An MP3 file through libsndfile's own decoder, which drops the encoder's delay.
    std::vector<std::int16_t> DecodedMp3(const std::string& path) {
        // The file is first turned into a WAV, which then goes the same way as the others.
        // Decoding it with the encoder's delay left in would shift each step and lengthen the
        // song.
        const Outcome convert = Run("sndfile-convert", {"-pcm16", path, In("mp3.wav")});
        EXPECT_EQ(convert.Status, 0) << convert.Err << convert.Out;
        return Decoded(In("mp3.wav"));
    }
    // A header line of soxi.
    std::string Info(const std::string& path, const std::string& option) {
        return Run("soxi", {option, path}).Out;
    }
    // The file's tags, in lower case (each format spells their names its own way).
    std::string Tags(const std::string& path) {
        std::string tags = Info(path, "-a");
        // The parameter is an unsigned char because tolower is undefined for negative values,
        // which a plain char outside ASCII can have.
        std::transform(tags.begin(), tags.end(), tags.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return tags;
    }
};

} // namespace

TEST_F(RenderTracksAndFormats, TracksLeaveTheOthersOutAsRestsInEveryLayoutAndKeepTheLength) {
    Write("tune.snd", TuneText);
    const TSongPatterns song = TuneSong();
    // The lists mix names in either case, numbers counted from 1, and a repeated track, which must
    // make no difference.
    const struct {
        std::string List;
        HeardTracks Heard;
    } lists[] = {{"Front,Right", Tracks({0, 3})},
                 {"right", Tracks({3})},
                 {"2,Left", Tracks({1, 2})},
                 {"4,1,4", Tracks({0, 3})}};
    for (const auto& l : lists) {
        for (const auto& [flag, channels] :
             {std::pair{"1", SongChannels::Mono}, std::pair{"2", SongChannels::Stereo},
              std::pair{"4", SongChannels::Four}}) {
            const std::string name = l.List + " in " + flag + " channels";
            const Outcome result =
                Render({In("tune.snd"), "--tracks", l.List, "-c", flag, "-o", In("only.wav")});
            ASSERT_EQ(result.Status, 0) << name << ": " << result.Err;
            const std::vector<std::int16_t> rests =
                RenderSong(OnlyTracksHeard(song, l.Heard), channels);
            // The size counts samples, so it is four steps times the channels. Right alone has a
            // single note, and the rests after it must still be there.
            ASSERT_EQ(rests.size(), 4u * StepFrames * static_cast<std::size_t>(channels));
            EXPECT_EQ(ReadText(In("only.wav")), WaveBytes(channels, rests)) << name;
        }
    }

    // FLAC and MIDI leave the same tracks out.
    ASSERT_TRUE(Available("sox"));
    const Outcome flac = Render({In("tune.snd"), "-t", "Rear", "-o", In("rear.flac")});
    ASSERT_EQ(flac.Status, 0) << flac.Err;
    // No -c is given, so this also fixes stereo as the default. FLAC is lossless, which is why the
    // samples can be compared for equality.
    EXPECT_EQ(Decoded(In("rear.flac")),
              RenderSong(OnlyTracksHeard(song, Tracks({1})), SongChannels::Stereo));
    const Outcome midi = Render({In("tune.snd"), "-t", "Front", "-o", In("front.mid")});
    ASSERT_EQ(midi.Status, 0) << midi.Err;
    // The title "tune" is the song file's name without its ending, as the program derives it.
    // Another title would make the files differ.
    ExportSongMidi(In("expected.mid"), OnlyTracksHeard(song, Tracks({0})), "tune");
    EXPECT_EQ(ReadText(In("front.mid")), ReadText(In("expected.mid")));
}

TEST_F(RenderTracksAndFormats, StemsAreOneMonoFileATrackThatHoldsNotesEachAsLongAsTheSong) {
    Write("tune.snd", TuneText);
    const TSongPatterns song = TuneSong();
    // The folder has to exist beforehand, because the program reports a missing one instead of
    // creating it, as the end of this test checks.
    fs::create_directory(In("stems"));
    const Outcome result = Render({"--stems", In("tune.snd"), "-o", In("stems/")});
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(In("stems"))) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"tune-Front.wav", "tune-Rear.wav", "tune-Right.wav"}))
        << "Left holds only rests";
    for (const auto& [t, name] :
         {std::pair{0, "Front"}, std::pair{1, "Rear"}, std::pair{3, "Right"}}) {
        // The track's channel of the song with the other tracks made rests.
        const std::vector<std::int16_t> alone =
            Channel(RenderSong(OnlyTracksHeard(song, Tracks({t})), SongChannels::Four), t);
        // Right has one note and Rear three, yet their stems are four steps long, so all stems
        // line up when they are loaded side by side.
        ASSERT_EQ(alone.size(), 4u * StepFrames) << name << ": the whole song's length";
        EXPECT_EQ(ReadText(In(std::string("stems/tune-") + name + ".wav")),
                  WaveBytes(SongChannels::Mono, alone))
            << name;
    }

    // In the song's own folder by default, in any format, and only of the tracks asked for.
    const Outcome flac = Render({"--stems", "-f", "flac", "--tracks", "Rear,Left", In("tune.snd")});
    ASSERT_EQ(flac.Status, 0) << flac.Err;
    EXPECT_TRUE(fs::exists(In("tune-Rear.flac")));
    EXPECT_FALSE(fs::exists(In("tune-Front.flac")));
    // Left was asked for but holds only rests, so it gets no file; Front has notes but wasn't
    // asked for.
    EXPECT_FALSE(fs::exists(In("tune-Left.flac")));
    ASSERT_TRUE(Available("sox"));
    EXPECT_EQ(Decoded(In("tune-Rear.flac")),
              Channel(RenderSong(OnlyTracksHeard(song, Tracks({1})), SongChannels::Four), 1));

    // A folder that is not there writes nothing.
    const Outcome missing = Render({"--stems", In("tune.snd"), "-o", In("nowhere/")});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "qmv-render: cannot write stems to '" + In("nowhere/") +
                               "': No such file or directory\n");
}

TEST_F(RenderTracksAndFormats, FlacHoldsExactlyTheWavFilesSamplesAtEveryLevel) {
    ASSERT_TRUE(Available("sox"));
    Write("tune.snd", TuneText);
    for (const auto& [flag, channels] :
         {std::pair{"1", SongChannels::Mono}, std::pair{"2", SongChannels::Stereo},
          std::pair{"4", SongChannels::Four}}) {
        const std::vector<std::int16_t> wave = RenderSong(TuneSong(), channels);
        // Three ways to ask for the same file: by the ending of the name, by a format in capitals
        // with the lowest level, and in the --opt=value form with the highest. The last two name
        // no output, so the file must land beside the song.
        for (const std::vector<std::string>& how :
             {std::vector<std::string>{"-o", In("tune.flac")},
              std::vector<std::string>{"-f", "FLAC", "-q", "0"},
              std::vector<std::string>{"--format=flac", "--quality=8"}}) {
            // All the runs end in the same file, so a leftover would hide a run that wrote nothing
            // or wrote elsewhere.
            fs::remove(In("tune.flac"));
            std::vector<std::string> args = {In("tune.snd"), "-c", flag};
            args.insert(args.end(), how.begin(), how.end());
            const Outcome result = Render(args);
            ASSERT_EQ(result.Status, 0) << result.Err;
            // A FLAC stream starts with these four characters. Checking them keeps a WAV under a
            // .flac name from passing just because its samples are right.
            EXPECT_EQ(ReadText(In("tune.flac")).substr(0, 4), "fLaC");
            EXPECT_EQ(Decoded(In("tune.flac")), wave) << flag << " channels " << how[1];
        }
    }
    // The file is the one left by the last round of the loops, four channels at level 8.
    EXPECT_NE(Tags(In("tune.flac")).find("title=tune"), std::string::npos) << Tags(In("tune.flac"));
    EXPECT_EQ(Info(In("tune.flac"), "-r"), "96000\n");
}

TEST_F(RenderTracksAndFormats, LossyFilesDecodeToTheSongsLengthWithEachNoteAtItsPitch) {
    ASSERT_TRUE(Available("sox"));
    ASSERT_TRUE(Available("sndfile-convert"));
    Write("melody.snd", MelodySong());
    constexpr int rate = 48000;
    // A step lasts a tenth of a second, so it is 4800 samples at the 48000 Hz of the lossy files,
    // which is half the rate of the FLAC ones.
    constexpr std::size_t stepAt48k = rate / 10;
    const struct {
        const char* Format;
        std::vector<std::string> Args;
        bool Mp3;
    } cases[] = {
        {"ogg", {"-f", "ogg"}, false},
        {"ogg", {"-o", "FILE.ogg", "-q", "0.1"}, false},
        {"mp3", {"-o", "FILE.mp3"}, true},
        {"mp3", {"--format", "mp3", "--quality", "96"}, true},
    };
    for (const auto& c : cases) {
        const std::string file = In(std::string("melody.") + c.Format);
        fs::remove(file);
        std::vector<std::string> args = {In("melody.snd"), "-c", "1"};
        for (const std::string& arg : c.Args) {
            // "FILE." with the ending is a placeholder for the full path, which lies in the test's
            // folder and isn't known to the table. Cases without it rely on the default place
            // beside the song.
            args.push_back(arg == std::string("FILE.") + c.Format ? file : arg);
        }
        const Outcome result = Render(args);
        ASSERT_EQ(result.Status, 0) << result.Err;
        const std::string name = c.Format + std::string(" ") + c.Args.back();
        EXPECT_EQ(Info(file, "-r"), "48000\n") << name;
        EXPECT_NE(Tags(file).find("title=melody"), std::string::npos)
            << name << ": the song's name as the title: " << Tags(file);
        const std::vector<std::int16_t> decoded = c.Mp3 ? DecodedMp3(file) : Decoded(file);
        // Eight steps of 4800 samples are exactly 38400. The equality is meant: padding or delay
        // left in by the encoder would show up as extra samples.
        ASSERT_EQ(decoded.size(), Melody.size() * stepAt48k) << name << ": the song's length";
        for (std::size_t step = 0; step < Melody.size(); ++step) {
            // The middle of the step, clear of the change from the note before.
            const double pitch =
                Pitch(decoded.data() + step * stepAt48k + stepAt48k / 10, stepAt48k * 8 / 10, rate);
            const double expected = NoteFrequencies[Melody[step]];
            // Neighbouring semitones are about 5.9 % apart, so 1 % allows for the encoder's loss
            // and the coarse count of crossings but not for a wrong note.
            EXPECT_NEAR(pitch, expected, expected * 0.01) << name << ", step " << step;
        }
    }
}

TEST_F(RenderTracksAndFormats, Mp3TakesItsBitRateFromTheQuality) {
    // Fifty steps, five seconds, so that the headers weigh little.
    std::string steps;
    for (int i = 0; i < 50; ++i) {
        // The notes run from 1 to 41 and start again at 1 on the 42nd step. None is 0, so there
        // are no rests to make the encoder's work lighter.
        steps += std::to_string(1 + i % 41) + ",";
    }
    Write("long.snd", "[Patterns]\r\npattern_0=\"512," + steps + "255\"\r\npattern_1=\"512," +
                          steps + "255\"\r\npattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n");
    // The empty entry stands for no --quality at all, which must give 192 kbit/s.
    for (const auto& [quality, kbps] :
         {std::pair{"", 192.0}, std::pair{"128", 128.0}, std::pair{"320", 320.0}}) {
        std::vector<std::string> args = {In("long.snd"), "-o", In("long.mp3")};
        if (*quality != '\0') {
            args.insert(args.end(), {"--quality", quality});
        }
        const Outcome result = Render(args);
        ASSERT_EQ(result.Status, 0) << result.Err;
        // Bytes times 8 are bits, spread over 5 seconds and divided by 1000 for kbit/s. At 192 the
        // file should have about 120000 bytes.
        const double measured = static_cast<double>(fs::file_size(In("long.mp3"))) * 8 / 5 / 1000;
        // The 6 % is room for tags, headers and padding, about 7200 bytes at 192 kbit/s. It is
        // still far less than the distance between the rates tested here.
        EXPECT_NEAR(measured, kbps, kbps * 0.06) << "quality '" << quality << "'";
    }
}
