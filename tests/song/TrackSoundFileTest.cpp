// The tracks' sounds in the song file: written only where a track's sound differs from the
// window's generator's, read back whole, read past by the plain pattern rules, and every value
// that cannot be read named and left at its default.

#include "TrackSoundFile.h"
#include "SongFile.h"
#include "ToneGenLayout.h"

#include <gtest/gtest.h>

#include "AMBlock.h"
#include "FileBytes.h"
#include "TempFolder.h"
#include "TrackSoundPrint.h"

#include <algorithm>
#include <vector>

namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

// Gives each track three steps followed by end marks up to step 249. The hidden steps stay 0 from
// the initialisation, and the third track holds three rests, so a track of nothing but rests is
// covered too.
TSongPatterns ShortSong() {
    TSongPatterns song{};
    for (auto& track : song) {
        std::fill(track.begin(), track.begin() + SongLength, EndMark);
    }
    const std::uint8_t notes[TrackCount][3] = {{1, 5, 8}, {25, 27, 29}, {0, 0, 0}, {41, 0, 13}};
    for (std::size_t t = 0; t < TrackCount; ++t) {
        std::copy(std::begin(notes[t]), std::end(notes[t]), song[t].begin());
    }
    return song;
}

// Hold, Decay and Release get the same values in every shaped sound, and the AM fields keep their
// defaults. A case that needs another table passes the result through WithLevels.
TrackSound Shaped(TTGWave wave, bool envelope, std::int16_t attack, std::int16_t sustain) {
    TrackSound sound;
    sound.Waveform = wave;
    sound.Envelope = envelope;
    sound.Attack = attack;
    sound.Hold = 3;
    sound.Decay = 17;
    sound.Sustain = sustain;
    sound.Release = 41;
    return sound;
}

// Changes levels 0, 5 and 7 of the copy and keeps the rest. 1234.5678 has no exact float form and
// -3.25 is negative, so the sound compares equal after a load only if the file keeps each
// frequency's exact bits.
TrackSound WithLevels(TrackSound sound, bool multiplier) {
    sound.AMUseMultiplier = multiplier;
    sound.AMLevels[0] = {35, tgTriangle, 2.0f};
    sound.AMLevels[5] = {100, tgNoise, 1234.5678f};
    sound.AMLevels[7] = {12, tgSawtooth, -3.25f};
    return sound;
}

// GoogleTest builds a new fixture for each test, so each has a folder of its own and two tests can
// both use "again.snd".
class TrackSoundFileTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return FFolder / name; }
    TempFolder FFolder;
};

} // namespace

// Runs each set of sounds through a save and then through both readers, the one for sounds and the
// one for patterns. The last case differs from the defaults in its table alone, so the choice to
// write a section must look at the levels too.
TEST_F(TrackSoundFileTest, SoundsComeBackAndThePatternsReadAsWithoutThem) {
    const TrackSound defaults;
    const struct {
        const char* Name;
        TrackSounds Sounds;
    } cases[] = {
        {"one track", {defaults, Shaped(tgSine, true, 10, 50), defaults, defaults}},
        {"every waveform and the table",
         {Shaped(tgNoise, false, 0, 0), WithLevels(Shaped(tgTriangle, true, 100, 0), true),
          WithLevels(Shaped(tgSawtooth, false, 7, 7), false), Shaped(tgSquare, true, 0, 100)}},
        {"only the table differs", {defaults, defaults, defaults, WithLevels(defaults, false)}},
    };
    const TSongPatterns song = ShortSong();
    for (const auto& c : cases) {
        const std::string path = Path(std::string(c.Name) + ".snd");
        platform::TIniFile ini(path);
        SaveSong(ini, song, "512", c.Sounds);

        // A new TIniFile on the path makes the load depend on what the save put on disk, not on
        // what the saving object holds.
        const LoadedSounds loaded = LoadTrackSounds(platform::TIniFile(path));
        EXPECT_TRUE(loaded.Problems.empty()) << c.Name;
        for (int t = 0; t < TrackCount; ++t) {
            EXPECT_EQ(loaded.Sounds[static_cast<std::size_t>(t)],
                      c.Sounds[static_cast<std::size_t>(t)])
                << c.Name << ", track " << t;
        }

        // The pattern rules alone, which know nothing of sounds, read the same song.
        TSongPatterns read = ShortSong();
        // 77 occurs nowhere in the song, so a step that the load fails to set cannot pass for a
        // right one.
        for (auto& track : read) {
            std::fill(track.begin(), track.end(), 77);
        }
        EXPECT_EQ(LoadSong(platform::TIniFile(path), read, nullptr), 512) << c.Name;
        for (std::size_t t = 0; t < TrackCount; ++t) {
            // Four steps are the three notes and the end mark after them; what a load leaves
            // behind the mark is not compared.
            EXPECT_TRUE(std::equal(song[t].begin(), song[t].begin() + 4, read[t].begin()))
                << c.Name << ", track " << t;
        }

        // One section for each track whose sound is its own, after the patterns.
        const std::string text = ReadBytes(path);
        EXPECT_EQ(text.find("[Patterns]\r\n"), 0u) << c.Name;
        for (int t = 0; t < TrackCount; ++t) {
            // A section must be there exactly when the sound differs from the default, so a
            // missing section and a needless one both fail.
            const bool own = c.Sounds[static_cast<std::size_t>(t)] != defaults;
            EXPECT_EQ(text.find("[" + SoundSection(t) + "]\r\n") != std::string::npos, own)
                << c.Name << ", track " << t;
        }
    }
}

// The expected text is put together here from the levels, apart from the code that saves. The
// table is one word for the last index and three for each of 8 levels: 25 words, 100 bytes, 200
// hex digits.
TEST_F(TrackSoundFileTest, ATableIsWrittenInItsStoredFormAsUpperCaseHex) {
    TrackSounds sounds{};
    sounds[2] = WithLevels(Shaped(tgSawtooth, true, 1, 2), true);
    const std::string path = Path("hex.snd");
    platform::TIniFile ini(path);
    SaveSong(ini, ShortSong(), "512", sounds);

    std::array<AMBlockLevel, 8> levels = ToneGen1Levels();
    levels[0] = {35, tgTriangle, 2.0f};
    levels[5] = {100, tgNoise, 1234.5678f};
    levels[7] = {12, tgSawtooth, -3.25f};
    // Only track 2 has a sound of its own, so its section is the last in the file and can be
    // compared with the end of the text. The comparison also fixes the order of the keys.
    const std::string section = "[Sound Left]\r\n"
                                "Waveform=sawtooth\r\n"
                                "Envelope=1\r\n"
                                "Attack=1\r\n"
                                "Hold=3\r\n"
                                "Decay=17\r\n"
                                "Sustain=2\r\n"
                                "Release=41\r\n"
                                "AMUseMultiplier=1\r\n"
                                "AMArrayData=" +
                                HexText(AMBlock(levels)) + "\r\n";
    const std::string text = ReadBytes(path);
    // For a shorter text the unsigned subtraction below would wrap round and substr would throw,
    // so the test stops here instead.
    ASSERT_GE(text.size(), section.size());
    EXPECT_EQ(text.substr(text.size() - section.size()), section);

    // The window's generator's own table, as its stored layout holds it.
    EXPECT_EQ(AMArrayData(TrackSound{}.AMLevels), ToneGen1AMArrayData());
}

TEST_F(TrackSoundFileTest, ASongWithoutSoundsSavesByteForByteAsThePlainSave) {
    const std::string other = "[Window]\r\nTop=3\r\n[Patterns]\r\npattern_0=\"1,255\"\r\n";
    // The empty string stands for no file at all. The other text is a file with a foreign section
    // and an older pattern, which both saves must treat alike.
    for (const std::string& before : {std::string(), other}) {
        const std::string plain = Path("plain.snd");
        const std::string with = Path("with.snd");
        if (!before.empty()) {
            WriteBytes(plain, before);
            WriteBytes(with, before);
        }
        platform::TIniFile plainIni(plain);
        SaveSong(plainIni, ShortSong(), "512");
        platform::TIniFile withIni(with);
        SaveSong(withIni, ShortSong(), "512", TrackSounds{});
        EXPECT_EQ(ReadBytes(with), ReadBytes(plain)) << "over \"" << before << "\"";
        // Both files go at the end of a round, so the next one starts from its own text alone.
        std::filesystem::remove(plain);
        std::filesystem::remove(with);
    }
}

TEST_F(TrackSoundFileTest, ASoundSetBackToTheDefaultNoLongerComesBackFromAnOlderSave) {
    const std::string path = Path("again.snd");
    TrackSounds sounds{};
    sounds[1] = WithLevels(Shaped(tgSine, true, 20, 60), true);
    sounds[3] = Shaped(tgNoise, false, 0, 0);
    platform::TIniFile ini(path);
    SaveSong(ini, ShortSong(), "512", sounds);
    // Only track 1 goes back to the default. Track 3 keeps its sound, so the second save must drop
    // one sound and still hold the other.
    sounds[1] = TrackSound{};
    SaveSong(ini, ShortSong(), "512", sounds);

    const LoadedSounds loaded = LoadTrackSounds(platform::TIniFile(path));
    // A section left over from the first save would bring the old sound of track 1 back here.
    EXPECT_EQ(loaded.Sounds, sounds);
    EXPECT_TRUE(loaded.Problems.empty());
}

// Saved over a file that holds its section, a track set back to the default loses the section,
// and a song set back to no sounds at all gives the file that the plain save gives.
TEST_F(TrackSoundFileTest, ASaveOverAnOlderOneDropsTheSectionsOfDefaultSounds) {
    const std::string other = "[Window]\r\nTop=3\r\n[Patterns]\r\npattern_0=\"1,255\"\r\n\r\n";
    TrackSounds shaped{};
    shaped[0] = Shaped(tgTriangle, false, 0, 0);
    shaped[1] = WithLevels(Shaped(tgSine, true, 20, 60), true);
    shaped[3] = Shaped(tgNoise, true, 5, 80);
    // Each case names the tracks that go back to the default after the first save. Track 2 is
    // never shaped, so it must have no section in any case.
    const struct {
        const char* Name;
        std::vector<int> SetBack;
    } cases[] = {
        {"the first", {0}}, {"one in the middle", {1}}, {"the last", {3}}, {"all", {0, 1, 3}}};
    for (const auto& c : cases) {
        const std::string path = Path("again.snd");
        // The cases share one path, so the file is put back to the starting text before each.
        WriteBytes(path, other);
        platform::TIniFile ini(path);
        TrackSounds sounds = shaped;
        SaveSong(ini, ShortSong(), "512", sounds);
        for (const int t : c.SetBack) {
            sounds[static_cast<std::size_t>(t)] = TrackSound{};
        }
        SaveSong(ini, ShortSong(), "512", sounds);

        const std::string text = ReadBytes(path);
        for (int t = 0; t < TrackCount; ++t) {
            const bool own = sounds[static_cast<std::size_t>(t)] != TrackSound{};
            EXPECT_EQ(text.find("[" + SoundSection(t) + "]") != std::string::npos, own)
                << c.Name << ", track " << t;
        }
        EXPECT_EQ(LoadTrackSounds(platform::TIniFile(path)).Sounds, sounds) << c.Name;
        // Dropping sound sections must not touch what else the file held: the foreign section
        // stays, and stays ahead of the patterns.
        EXPECT_NE(text.find("[Window]\r\nTop=3\r\n[Patterns]\r\n"), std::string::npos) << c.Name;
        // Only the case "all" gets here. The plain save starts from the same text, so equal bytes
        // mean that the dropped sections left nothing behind, not even a blank line.
        if (sounds == TrackSounds{}) {
            const std::string plain = Path("plain.snd");
            WriteBytes(plain, other);
            platform::TIniFile plainIni(plain);
            SaveSong(plainIni, ShortSong(), "512");
            EXPECT_EQ(text, ReadBytes(plain)) << c.Name;
        }
    }
}

// Separates values that cannot be read, which are named and leave the default, from numbers out of
// range, which are moved to the nearest limit without a word. Attack=150 becomes 100 and
// Release=-20 becomes 0.
TEST_F(TrackSoundFileTest, BadValuesAreNamedAndKeepTheDefaultWhileTheRestLoads) {
    std::array<AMBlockLevel, 8> loud = ToneGen1Levels();
    // Amplitudes out of range are limited like the other numbers, 150 to 100 and -9 to 0, and the
    // rest of the table still counts.
    loud[2] = {150, tgSawtooth, 3.0f};
    loud[4] = {-9, tgSine, 2.5f};
    std::array<AMBlockLevel, 8> badWave = ToneGen1Levels();
    // An unknown waveform, a frequency that is not a number or one as large as 1e20 refuses the
    // whole table, though the other seven levels are good.
    badWave[3].Wave = 5;
    std::array<AMBlockLevel, 8> nan = ToneGen1Levels();
    nan[6].Frequency = std::numeric_limits<float>::quiet_NaN();
    std::array<AMBlockLevel, 8> huge = ToneGen1Levels();
    huge[0].Frequency = 1e20f;
    std::array<AMBlockLevel, 8> three = ToneGen1Levels();
    for (auto& level : three) {
        level = {40, tgTriangle, 7.0f};
    }
    const std::string good = HexText(AMBlock(ToneGen1Levels()));

    // What the section says, whether a problem is named, and the sound that results.
    const TrackSound defaults;
    // Starts from a default sound and applies one change, so each case states only what its lines
    // should alter.
    const auto with = [&](auto change) {
        TrackSound sound;
        change(sound);
        return sound;
    };
    // $1E is hexadecimal, 16 + 14 = 30. The tables cut by two digits, longer by two, holding a G
    // or giving 8 as their last index are refused, since 7 is the highest index. Lower-case digits
    // are accepted. A last index of 2 fills levels 0 to 2 and leaves the other five at their
    // defaults.
    const struct {
        std::string Lines;
        bool Problem;
        TrackSound Sound;
    } cases[] = {
        {"Waveform=organ", true, defaults},
        {"Waveform=", true, defaults},
        {"Waveform=SawTooth", false, with([](TrackSound& s) { s.Waveform = tgSawtooth; })},
        {"Waveform=\"noise\"", false, with([](TrackSound& s) { s.Waveform = tgNoise; })},
        {"Envelope=yes", true, defaults},
        {"Envelope=1\r\nAttack=150\r\nRelease=-20", false, with([](TrackSound& s) {
             s.Envelope = true;
             s.Attack = 100;
             s.Release = 0;
         })},
        {"Sustain=70000", false, with([](TrackSound& s) { s.Sustain = 100; })},
        {"Decay=$1E", false, with([](TrackSound& s) { s.Decay = 30; })},
        {"Hold=5%", true, defaults},
        {"AMUseMultiplier=2", false, with([](TrackSound& s) { s.AMUseMultiplier = true; })},
        {"AMUseMultiplier=on", true, defaults},
        {"AMArrayData=" + good.substr(2), true, defaults},
        {"AMArrayData=" + good + "00", true, defaults},
        {"AMArrayData=" + good.substr(0, 198) + "G0", true, defaults},
        {"AMArrayData=" + HexText(AMBlock(ToneGen1Levels(), 8)), true, defaults},
        {"AMArrayData=" + HexText(AMBlock(badWave)), true, defaults},
        {"AMArrayData=" + HexText(AMBlock(nan)), true, defaults},
        {"AMArrayData=" + HexText(AMBlock(huge)), true, defaults},
        {"AMArrayData=" + HexText(AMBlock(loud), false), false, with([](TrackSound& s) {
             s.AMLevels[2] = {100, tgSawtooth, 3.0f};
             s.AMLevels[4] = {0, tgSine, 2.5f};
         })},
        // A shorter table fills its first levels, as the generator reads one; a negative count
        // leaves the table alone.
        {"AMArrayData=" + HexText(AMBlock(three, 2)), false, with([](TrackSound& s) {
             for (int k = 0; k <= 2; ++k) {
                 s.AMLevels[static_cast<std::size_t>(k)] = {40, tgTriangle, 7.0f};
             }
         })},
        {"AMArrayData=" + HexText(AMBlock(three, -1)), false, defaults},
    };
    for (const auto& c : cases) {
        const std::string path = Path("bad.snd");
        // The section name is in lower case here, so the cases also show that its case does not
        // matter.
        WriteBytes(path, "[Patterns]\r\npattern_0=\"512,1,255\"\r\npattern_1=\"512,255\"\r\n"
                         "pattern_2=\"512,255\"\r\npattern_3=\"512,2,255\"\r\n[sound right]\r\n" +
                             c.Lines + "\r\n");
        const platform::TIniFile ini(path);
        const LoadedSounds loaded = LoadTrackSounds(ini);
        EXPECT_EQ(loaded.Sounds[3], c.Sound) << c.Lines;
        EXPECT_EQ(loaded.Sounds[0], defaults) << c.Lines;
        // Stops the test on a wrong count, because the lines below index the first problem.
        ASSERT_EQ(loaded.Problems.size(), c.Problem ? 1u : 0u) << c.Lines;
        if (c.Problem) {
            // The split at the first '=' fits because each case that names a problem has a single
            // line. For "Waveform=" the value is empty, and the problem must hold that empty text.
            const std::string key = c.Lines.substr(0, c.Lines.find('='));
            const std::string value = c.Lines.substr(c.Lines.find('=') + 1);
            EXPECT_EQ(loaded.Problems[0], (SoundProblem{3, key, value})) << c.Lines;
            EXPECT_EQ(SoundProblemText(loaded.Problems[0]),
                      "Sound Right: " + key + " \"" + value + "\"");
        }
        TSongPatterns song = ShortSong();
        EXPECT_EQ(LoadSong(ini, song, nullptr), 512) << c.Lines;
        // ShortSong has 41 at this step, so a 2 proves that the pattern was read from the file
        // despite the bad sound value.
        EXPECT_EQ(song[3][0], 2) << c.Lines;
    }
}

TEST_F(TrackSoundFileTest, EveryBadValueOfAFileIsNamedInTrackAndKeyOrder) {
    const std::string path = Path("many.snd");
    // The file has track 3 before track 0 and the table before the envelope, so the expected order
    // cannot come from the order of its lines.
    WriteBytes(path, "[Sound Right]\r\nWaveform=flute\r\nAttack=x\r\n"
                     "[Sound Front]\r\nAMArrayData=00\r\nEnvelope=maybe\r\nWaveform=sine\r\n");
    const LoadedSounds loaded = LoadTrackSounds(platform::TIniFile(path));
    // Problems go by track first, then by the order in which a save writes the keys: Waveform,
    // Envelope, Attack and, at the end, AMArrayData.
    const std::vector<SoundProblem> expected = {{0, "Envelope", "maybe"},
                                                {0, "AMArrayData", "00"},
                                                {3, "Waveform", "flute"},
                                                {3, "Attack", "x"}};
    EXPECT_EQ(loaded.Problems, expected);
    // The good waveform stands in the same section as two bad values and must still be taken.
    EXPECT_EQ(loaded.Sounds[0].Waveform, tgSine);
}
