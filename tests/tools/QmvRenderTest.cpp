// Runs the built qmv-render as a separate program on real song files and checks what it writes,
// prints and returns.

#include "MidiWriter.h"
#include "ProgramTest.h"
#include "SongFile.h"
#include "SongMidi.h"
#include "SongSketch.h"
#include "SongWave.h"

#include "GeneratorNote.h"

#include <algorithm>
#include <cstring>

namespace {

namespace fs = std::filesystem;

// The longest track, pattern_1, has four notes before the closing 255, so the song lasts four
// steps although the other tracks end earlier or hold fewer notes.
const std::string TuneText = "[Patterns]\r\n"
                             "pattern_0=\"512,1,5,8,255\"\r\n"
                             "pattern_1=\"512,25,27,29,30,255\"\r\n"
                             "pattern_2=\"512,0,0,0,255\"\r\n"
                             "pattern_3=\"512,41,255\"\r\n";

// The song above as the store holds it.
TSongPatterns TuneSong() {
    // The same notes without going through the song file, so the expected bytes do not depend on
    // how the text is read.
    return testsongs::Sketch({"0:1,5,8", "0:25,27,29,30", "0:0,0,0", "0:41"});
}

// What the song above sounds as, by the library's rule, with the file's header.
std::string Expected(SongChannels channels) {
    const std::vector<std::int16_t> samples = RenderSong(TuneSong(), channels);
    // The frame count is that of the longest track, four steps. It does not depend on the layout;
    // the channels go into the header separately.
    const std::vector<std::uint8_t> header =
        SongWaveHeader(channels, static_cast<std::uint32_t>(4 * StepFrames));
    std::string bytes(header.begin(), header.end());
    // The samples are appended as they lie in memory, two bytes each, right behind the header.
    bytes.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    return bytes;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Run puts these two files into the same folder, so they would show up as a change that
        // the program did not make. The names are sorted below because a directory is listed in no
        // fixed order.
        if (entry.path().filename() != "stdout" && entry.path().filename() != "stderr") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class QmvRender : public ProgramTest {
  protected:
    Outcome Render(const std::vector<std::string>& args) { return Run(QMV_RENDER_PATH, args); }
    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the \r\n line ends as written. The stream is a temporary that closes
        // at the end of the statement, so the file is complete before a program reads it.
        std::ofstream(In(name), std::ios::binary) << bytes;
    }
};

} // namespace

TEST_F(QmvRender, WritesTheSongsSoundInEachLayout) {
    Write("tune.snd", TuneText);
    // Without -o the sound goes beside the song under its name with .wav, as in the first and last
    // case. The others vary the spelling: a value behind = or in the next word, a value joined to
    // its letter, the abbreviation --ch, and -- before the song.
    const struct {
        std::vector<std::string> Args;
        std::string File;
        SongChannels Channels;
    } cases[] = {
        {{In("tune.snd")}, "tune.wav", SongChannels::Stereo},
        {{"--channels=1", In("tune.snd"), "-o", In("mono.wav")}, "mono.wav", SongChannels::Mono},
        {{"-c", "4", "-o" + In("four.wav"), In("tune.snd")}, "four.wav", SongChannels::Four},
        {{"--ch", "2", "--", In("tune.snd")}, "tune.wav", SongChannels::Stereo},
    };
    for (const auto& c : cases) {
        // Two cases write tune.wav with the same bytes, so without the removal the later one could
        // pass on the file of the earlier.
        fs::remove(In(c.File));
        const Outcome result = Render(c.Args);
        EXPECT_EQ(result.Status, 0) << c.File << ": " << result.Err;
        // Standard error is a file here, not a terminal, so no progress may be printed.
        EXPECT_EQ(result.Err, "") << "no progress line where no one watches";
        EXPECT_EQ(ReadText(In(c.File)), Expected(c.Channels)) << c.File;
    }

    // Another program's reading of the headers.
    if (Available("sox")) {
        // Relies on the files that the loop above left behind. 38400 samples at 96000 Hz are 0.40
        // s: four steps of 9600 frames, the same in all three layouts.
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
    // With -o - the sound arrives in Outcome::Out, which was read back in binary and can be
    // compared whole. A file called - would mean that the dash had been taken as a name.
    const Outcome piped = Render({In("tune.snd"), "-o", "-", "-c4"});
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out, Expected(SongChannels::Four));
    EXPECT_FALSE(fs::exists(In("tune.wav")));
    EXPECT_FALSE(fs::exists(In("-")));
}

TEST_F(QmvRender, EachTrackSoundsAsTheGeneratorBuildsItsNotesWithItsSound) {
    // Each set starts from the levels of ToneGen1Levels and replaces some of them with an
    // amplitude, a waveform and a frequency. The frequency is a factor of the note's where the
    // case turns the multiplier on, and in Hz where it does not, as with the 300 and 1234.9 of
    // hertz.
    std::array<AMBlockLevel, 8> partials = ToneGen1Levels();
    partials[0] = {30, tgSine, 2.0f};
    partials[3] = {20, tgTriangle, 3.0f};
    partials[7] = {10, tgNoise, 0.5f};
    std::array<AMBlockLevel, 8> hertz = ToneGen1Levels();
    hertz[1] = {45, tgSquare, 300.0f};
    hertz[2] = {25, tgSawtooth, 1234.9f};
    std::array<AMBlockLevel, 8> crowded = ToneGen1Levels();
    // Eight levels of 60 add up to 480, far past 100 even before the main wave is counted.
    for (auto& level : crowded) {
        level = {60, tgSine, 1.5f};
    }
    std::array<AMBlockLevel, 8> loud = ToneGen1Levels();
    loud[4] = {150, tgTriangle, 2.5f};
    // Every case states the same sound twice: as the text of a song section and as calls on a
    // generator. An empty Shape leaves the generator as it starts, which is why Attack and Sustain
    // without Envelope=1 must change nothing in the second case. The clamped case hands the raw
    // 150, -3 and 400 to the generator too, so the file's values must be treated as the generator
    // treats them.
    const struct {
        const char* Name;
        std::string Section;
        bool Envelope;
        GeneratorShape Shape;
    } cases[] = {
        {"sine", "Waveform=sine", false, [](TToneGen& g) { g.SetWaveform(tgSine); }},
        {"square, values without the envelope",
         "Waveform=square\r\nAttack=50\r\nSustain=20",
         false,
         {}},
        {"triangle, envelope",
         "Waveform=triangle\r\nEnvelope=1\r\nAttack=10\r\nHold=5\r\nDecay=20\r\n"
         "Sustain=50\r\nRelease=30",
         true,
         [](TToneGen& g) {
             g.SetWaveform(tgTriangle);
             SetEnvelope(g, 10, 5, 20, 50, 30);
         }},
        {"sawtooth, factors",
         "Waveform=sawtooth\r\nAMUseMultiplier=1\r\nAMArrayData=" + HexText(AMBlock(partials)),
         false,
         [&](TToneGen& g) {
             g.SetWaveform(tgSawtooth);
             g.SetAMMultiplier(tgTrue);
             SetLevels(g, partials);
         }},
        {"noise, envelope, Hz",
         "Waveform=noise\r\nEnvelope=1\r\nAttack=0\r\nHold=0\r\nDecay=60\r\nSustain=0"
         "\r\nRelease=40\r\nAMArrayData=" +
             HexText(AMBlock(hertz)),
         true,
         [&](TToneGen& g) {
             g.SetWaveform(tgNoise);
             SetEnvelope(g, 0, 0, 60, 0, 40);
             SetLevels(g, hertz);
         }},
        {"levels summing past 100",
         "Waveform=sine\r\nAMUseMultiplier=1\r\nAMArrayData=" + HexText(AMBlock(crowded)), false,
         [&](TToneGen& g) {
             g.SetWaveform(tgSine);
             g.SetAMMultiplier(tgTrue);
             SetLevels(g, crowded);
         }},
        {"clamped values",
         "Envelope=1\r\nAttack=150\r\nHold=-3\r\nDecay=30\r\nSustain=400\r\nRelease=20"
         "\r\nAMUseMultiplier=1\r\nAMArrayData=" +
             HexText(AMBlock(loud)),
         true,
         [&](TToneGen& g) {
             SetEnvelope(g, 150, -3, 30, 400, 20);
             g.SetAMMultiplier(tgTrue);
             SetLevels(g, loud);
         }},
    };
    // The notes of pattern_1 in the song below, in order; note n of this list sounds in step n.
    const std::vector<std::uint8_t> notes = {1, 13, 25, 41};
    for (const auto& c : cases) {
        // The sound on Rear; Front keeps the window's generator's.
        Write("sound.snd", "[Patterns]\r\npattern_0=\"512,25,255\"\r\npattern_1=\"512,1,13,25,41,"
                           "255\"\r\npattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n"
                           "[Sound Rear]\r\n" +
                               c.Section + "\r\n");
        const Outcome result = Render({"-c", "4", In("sound.snd"), "-o", In("sound.wav")});
        ASSERT_EQ(result.Status, 0) << c.Name << ": " << result.Err;
        EXPECT_EQ(result.Err, "") << c.Name;
        const std::string file = ReadText(In("sound.wav"));
        // The header's length serves as the offset of the first sample, so the frame count passed
        // here does not matter.
        const std::size_t header = SongWaveHeader(SongChannels::Four, 0).size();
        // Four notes of 9600 frames, 4 channels and 2 bytes a sample give 4 * 9600 * 4 * 2 =
        // 307200 bytes behind the header.
        ASSERT_EQ(file.size(), header + notes.size() * StepFrames * 4 * 2) << c.Name;
        std::vector<std::int16_t> frames((file.size() - header) / 2);
        std::memcpy(frames.data(), file.data() + header, frames.size() * 2);
        // Picks one track's samples for one step out of the interleaved frames. Frame 0 of step 1
        // on track 1 is at index (1 * 9600 + 0) * 4 + 1 = 38401. With four channels, the channel
        // number is the track number.
        const auto channel = [&](std::size_t step, int track) {
            std::vector<std::int16_t> samples(StepFrames);
            for (std::size_t i = 0; i < StepFrames; ++i) {
                samples[i] = frames[(step * StepFrames + i) * 4 + static_cast<std::size_t>(track)];
            }
            return samples;
        };
        // Each step is compared with a note that the generator builds by itself, so nothing of one
        // note may carry over into the next.
        for (std::size_t step = 0; step < notes.size(); ++step) {
            EXPECT_TRUE(channel(step, 1) == GeneratorNote(c.Shape, c.Envelope, notes[step]))
                << c.Name << ", note " << int(notes[step]);
        }
        // Front has its single note, 25, in step 0. It must match an unshaped generator, which
        // shows that the section for Rear does not reach other tracks.
        EXPECT_TRUE(channel(0, 0) == GeneratorNote({}, false, 25)) << c.Name << ", Front";
    }
}

TEST_F(QmvRender, AnUnreadableSoundValueIsNamedAndTheSongStillRenders) {
    // Waveform cannot be read but Attack can, so the test covers both a value that falls back to
    // the default and a good one beside it in the same section.
    Write("odd.snd", TuneText + "[Sound Left]\r\nWaveform=organ\r\nAttack=50\r\n");
    const Outcome result = Render({In("odd.snd"), "-o", In("odd.wav")});
    EXPECT_EQ(result.Status, 0);
    // The whole of standard error is compared, so the Attack line must not bring a warning of its
    // own. The status stays 0 because the song is still written.
    EXPECT_EQ(result.Err, "qmv-render: " + In("odd.snd") +
                              ": Sound Left: Waveform \"organ\" cannot be read; the track keeps "
                              "the default for it\n");
    TrackSounds sounds{};
    // Index 2 is Left, the third track. Its waveform keeps the default, while the Attack that
    // could be read is set.
    sounds[2].Attack = 50;
    TSongPatterns song{};
    for (auto& track : song) {
        // The tracks start as end marks throughout, so a slot that loading does not fill still
        // ends its track.
        std::fill(track.begin(), track.begin() + SongLength, EndMark);
    }
    platform::TIniFile ini(In("odd.snd"));
    LoadSong(ini, song, nullptr);
    const std::vector<std::int16_t> samples = RenderSong(song, sounds, SongChannels::Stereo);
    const std::string file = ReadText(In("odd.wav"));
    const std::size_t header = SongWaveHeader(SongChannels::Stereo, 0).size();
    ASSERT_EQ(file.size(), header + samples.size() * 2);
    EXPECT_EQ(std::memcmp(file.data() + header, samples.data(), samples.size() * 2), 0);
}

TEST_F(QmvRender, WritesTheSongsNotesAsMidiByNameOrByFormat) {
    Write("tune.snd", TuneText);
    // The title is the song's name, not the output's: the same bytes are expected whether they go
    // to out.mid, notes.wav or standard output.
    const std::vector<std::uint8_t> bytes = MidiFileBytes(SongToMidi(TuneSong(), "tune"));
    const std::string midi(bytes.begin(), bytes.end());
    const std::string wave = Expected(SongChannels::Stereo);
    // The output's extension picks the format, in upper or lower case, but --format wins over it:
    // notes.wav then holds MIDI and sound.mid holds a wave. With neither to go by, standard output
    // gets a wave. A MIDI file without -o takes the song's name with .mid.
    const struct {
        std::vector<std::string> Args;
        std::string File; // empty: standard output
        // A reference to midi or wave above, both of which outlive the table.
        const std::string& Expected;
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
        const Outcome result = Render(c.Args);
        EXPECT_EQ(result.Status, 0) << c.Args.front() << ": " << result.Err;
        EXPECT_EQ(c.File.empty() ? result.Out : ReadText(In(c.File)), c.Expected)
            << c.Args.front() << " " << c.File;
    }
    // In no case is the wave's default name right, so tune.wav here would mean that a format or an
    // output name had been passed over.
    EXPECT_FALSE(fs::exists(In("tune.wav")));
}

TEST_F(QmvRender, EachTrackOfAMidiFileTakesTheGeneralMidiProgramOfItsSound) {
    // Front keeps the window's own square wave; the others' waveforms differ, whatever their
    // envelopes and AM levels.
    Write("sounds.snd", TuneText + "[Sound Rear]\r\nWaveform=sine\r\nEnvelope=1\r\nAttack=30\r\n"
                                   "[Sound Left]\r\nWaveform=noise\r\n"
                                   "[Sound Right]\r\nWaveform=triangle\r\nAMUseMultiplier=1\r\n");
    Write("saw.snd", TuneText + "[Sound Front]\r\nWaveform=sawtooth\r\n[Sound Right]\r\n"
                                "Waveform=square\r\nEnvelope=1\r\n");
    // The program changes as Debian's python3-mido reads them: channel and program, by track.
    const std::string list = "import sys, mido\n"
                             "for t in mido.MidiFile(sys.argv[1]).tracks:\n"
                             "    for m in t:\n"
                             "        if m.type == 'program_change':\n"
                             "            print(m.channel, m.program)\n";
    // The waveform alone decides the program. In the first song the tracks are square, sine, noise
    // and triangle and give 80, 79, 122 and 73. In the second, sawtooth on Front gives 81; Rear
    // and Left have no section and Right names the square wave itself, so all three give 80,
    // envelope or not.
    const struct {
        const char* Song;
        std::string Programs; // General MIDI's numbers less one
    } cases[] = {
        {"sounds.snd", "0 80\n1 79\n2 122\n3 73\n"},
        {"saw.snd", "0 81\n1 80\n2 80\n3 80\n"},
    };
    for (const auto& c : cases) {
        const Outcome result = Render({In(c.Song), "-o", In("notes.mid")});
        ASSERT_EQ(result.Status, 0) << c.Song << ": " << result.Err;
        // Behind -c the script's own arguments start at sys.argv[1], which is the MIDI file.
        // Unlike the check with sox, this one fails when the reader is not installed.
        const Outcome read = Run("/usr/bin/python3", {"-c", list, In("notes.mid")});
        ASSERT_EQ(read.Status, 0) << "Debian's python3-mido is needed: " << read.Err;
        EXPECT_EQ(read.Out, c.Programs) << c.Song;
    }
}

TEST_F(QmvRender, AnEmptySongIsAFileWithNoFrames) {
    // Each track ends before its first note. The capital extension also checks that .SND is
    // replaced by .wav, not kept in the output's name.
    Write("empty.SND", "[Patterns]\r\npattern_0=\"512,255\"\r\npattern_1=\"512,255\"\r\n"
                       "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n");
    const Outcome result = Render({In("empty.SND")});
    EXPECT_EQ(result.Status, 0) << result.Err;
    // A header for no frames is the whole file, with no samples behind it.
    const std::vector<std::uint8_t> header = SongWaveHeader(SongChannels::Stereo, 0);
    EXPECT_EQ(ReadText(In("empty.wav")), std::string(header.begin(), header.end()));
}

TEST_F(QmvRender, ARefusedSongLeavesNoFileAndSaysWhy) {
    Write("bad.snd", "[Patterns]\r\npattern_0=\"512,1,2,255\"\r\npattern_1=\"512,3,x,255\"\r\n");
    // The keys from pattern_1 on are left out. They read as empty text, which is then refused as a
    // number, so a song cannot lack a track.
    Write("short.snd", "[Patterns]\r\npattern_0=\"512,1,2,255\"\r\n");
    Write("tune.snd", TuneText);
    Write("kept.wav", "old");
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end.
    Write("sun.snd", std::string(".snd\0\0\0\x18\0\0\0\x10\0\0\0\x02\0\0\x1f\x40\0\0\0\x01", 24));
    Write("notes.snd", "[Notes]\r\nfirst=1\r\n");
    fs::create_directory(In("folder.snd"));
    // A valid song made too large by one long comment, so it is the size that is refused. The
    // comment alone has 1 << 20 = 1048576 characters, which the tune's text takes past 1 MB.
    Write("big.snd", TuneText + ";" + std::string(1 << 20, 'x'));
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{In("bad.snd")}, In("bad.snd") + ": pattern_1: 'x' is not a valid integer value"},
        {{In("big.snd")}, In("big.snd") + " is larger than 1 MB"},
        {{In("bad.snd"), "-o", In("kept.wav")},
         In("bad.snd") + ": pattern_1: 'x' is not a valid integer value"},
        {{In("short.snd")}, In("short.snd") + ": pattern_1: '' is not a valid integer value"},
        {{In("none.snd")}, "cannot read '" + In("none.snd") + "': No such file or directory"},
        {{In("sun.snd")},
         In("sun.snd") + " is not a song of the Q-MV Soundfile Editor (it looks like Sun audio)"},
        {{In("notes.snd"), "--format", "midi"},
         In("notes.snd") + " is not a song of the Q-MV Soundfile Editor"},
        {{In("folder.snd")}, "cannot read '" + In("folder.snd") + "': Is a directory"},
        {{In("tune.snd"), "-o", In("no/where.wav")},
         "cannot write '" + In("no/where.wav") + "': No such file or directory"},
        {{In("bad.snd"), "--format", "midi"},
         In("bad.snd") + ": pattern_1: 'x' is not a valid integer value"},
        {{In("tune.snd"), "-o", In("no/where.mid")},
         "cannot write '" + In("no/where.mid") + "': No such file or directory"},
    };
    // Taken once the songs are in place, so an equal listing after a run means that no output and
    // no temporary file stayed behind.
    const std::vector<std::string> before = Entries(FFolder);
    for (const auto& c : cases) {
        const Outcome result = Render(c.Args);
        // A song or file that cannot be used gives status 1; a wrong command line gives 2, as the
        // next test checks.
        EXPECT_EQ(result.Status, 1) << c.Message;
        EXPECT_EQ(result.Err, "qmv-render: " + c.Message + "\n");
        EXPECT_EQ(Entries(FFolder), before) << c.Message;
    }
    // The listing compares names alone. This shows that the old file was not emptied either when
    // the song for it was refused.
    EXPECT_EQ(ReadText(In("kept.wav")), "old");
}

TEST_F(QmvRender, UsageErrorsGiveStatusTwoAndTheUsage) {
    // The song is good, so in the cases that name it the refusal comes from the arguments.
    Write("tune.snd", TuneText);
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{}, "no song given"},
        {{In("tune.snd"), In("tune.snd")},
         "unexpected argument '" + In("tune.snd") + "' (one song at a time)"},
        {{In("tune.snd"), "--channels", "3"}, "--channels: '3' is not 1, 2 or 4"},
        {{In("tune.snd"), "--channels"}, "option '--channels' needs a value"},
        {{In("tune.snd"), "--colour"}, "unknown option '--colour'"},
        {{In("tune.snd"), "--format", "aiff"},
         "--format: 'aiff' is not wav, flac, ogg, mp3 or midi"},
        {{In("tune.snd"), "--tracks", "Front,Back"},
         "--tracks: 'Back' is not a track in 'Front,Back' (Front, Rear, Left, Right or 1..4, "
         "comma-separated)"},
        {{In("tune.snd"), "--tracks", "1,,3"},
         "--tracks: an empty track name in '1,,3' (Front, Rear, Left, Right or 1..4, "
         "comma-separated)"},
        {{In("tune.snd"), "-t", "5"},
         "--tracks: '5' is not a track in '5' (Front, Rear, Left, Right or 1..4, "
         "comma-separated)"},
        {{In("tune.snd"), "--tracks="},
         "--tracks: an empty track name in '' (Front, Rear, Left, Right or 1..4, "
         "comma-separated)"},
        {{In("tune.snd"), "-f", "flac", "--quality", "9"},
         "--quality: '9' is not within 0..8 for FLAC"},
        {{In("tune.snd"), "-f", "ogg", "-q", "high"}, "--quality: 'high' is not a number"},
        {{In("tune.snd"), "-q", "3"}, "--quality: WAV has no quality to choose"},
        {{In("tune.snd"), "-c", "4", "-o", In("x.mp3")},
         "--channels: MP3 holds at most 2 channels"},
        {{In("tune.snd"), "--stems", "-f", "midi"}, "--stems: the stems are sound files, not MIDI"},
        {{In("tune.snd"), "--stems", "-c", "2"},
         "--stems: every stem is one channel; --channels does not apply"},
    };
    // The message and the usage share one line, joined by a semicolon, and the comparison covers
    // all of standard error. The channel limit for MP3 is found from the name x.mp3, with no
    // --format given, and --quality without a format is judged as for WAV, the default.
    for (const auto& c : cases) {
        const Outcome result = Render(c.Args);
        EXPECT_EQ(result.Status, 2) << c.Message;
        EXPECT_EQ(result.Err, "qmv-render: " + c.Message +
                                  "; usage: qmv-render [OPTION]... SONG.snd (see --help)\n");
    }
    // The default names for a wave and for MIDI: a refused command line must not get as far as
    // writing either.
    EXPECT_FALSE(fs::exists(In("tune.wav")));
    EXPECT_FALSE(fs::exists(In("tune.mid")));

    const Outcome help = Render({"--help"});
    EXPECT_EQ(help.Status, 0);
    // Looks for the words and not the whole text, so the help can be reworded as long as the
    // options and their choices are still named.
    for (const char* word : {"--output", "--channels", "1|2|4", "--format", "wav|flac|ogg|mp3|midi",
                             "--quality", "--tracks", "--stems", "--version", "standard output"}) {
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;
    }
    // The abbreviation works here as for the other options. QMV_VERSION is a string literal from
    // the build and is joined to its neighbours when compiled.
    const Outcome version = Render({"--vers"});
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out, "qmv-render " QMV_VERSION "\n");
}
