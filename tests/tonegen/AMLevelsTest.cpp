/*
 * Checks the eight-entry AM table of TToneGen in two ways: through the setters, which work on the
 * table and on separate copies of the selected level, and through its stored form, the binary
 * property AMArrayData. A stored block is a run of little-endian 32-bit words: the index of the
 * last level, then amplitude, waveform and frequency bits for each level. The helpers build such
 * blocks by hand and take snapshots of the table for comparison. Each test starts from a new
 * probe, so expectations for untouched entries rest on the starting values: amplitude 0, sine, and
 * frequency 0.5 * (k + 1) for index k.
 */
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Component.h"
#include "Exceptions.h"
#include "ToneGenProbe.h"
#include "Tonegen.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low byte first, whatever the host's byte order: 0x3F000000 becomes 00 00 00 3F. The
// cast drops the bits above the byte that the shift has brought down.
void AppendWord(Bytes& block, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        block.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

// Copies the float's bytes rather than converting its value, so 0.5f gives 0x3F000000. NaN
// payloads and the sign of -0.0f survive, which a comparison of floats could not show.
std::uint32_t Bits(float value) {
    std::uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// The editor's stored table: every amplitude 0, levels 1..4 square, the default frequencies.
const Bytes EditorBlock = {
    0x07, 0x00, 0x00, 0x00,                                                 //
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, // 1
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, // 2
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, // 3
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, // 4
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x40, // 5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40, // 6
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x40, // 7
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x40, // 8
};

// A table unlike the defaults in every entry: level k has amplitude 10 + k, waveform k mod 5 and
// frequency 100 + k.
Bytes DistinctBlock(std::int32_t last, int entries) {
    Bytes block;
    // The first word is given apart from the number of entries so that a block can contradict
    // itself: (9, 9) announces ten levels but holds nine. The size is 4 + 12 * entries bytes.
    AppendWord(block, static_cast<std::uint32_t>(last));
    for (int k = 0; k < entries; ++k) {
        AppendWord(block, static_cast<std::uint32_t>(10 + k));
        AppendWord(block, static_cast<std::uint32_t>(k % 5));
        AppendWord(block, Bits(100.0f + static_cast<float>(k)));
    }
    return block;
}

// A snapshot of the three stored arrays. Frequencies are held as bits so that the memberwise ==
// treats a NaN as equal to itself and tells -0.0f from 0.0f. The selected level, its copies, the
// octaves and the multiplier switch are not part of it, so tests check those separately.
struct Table {
    std::array<std::int16_t, TGAMLevelCount> Amplitudes;
    std::array<TTGWave, TGAMLevelCount> Waves;
    std::array<std::uint32_t, TGAMLevelCount> FrequencyBits;

    static Table Of(const TToneGenProbe& tone) {
        Table result{tone.FAMAmplitudes, tone.FAMWaveforms, {}};
        for (int k = 0; k < TGAMLevelCount; ++k) {
            result.FrequencyBits[k] = Bits(tone.FAMFrequencies[k]);
        }
        return result;
    }
    bool operator==(const Table&) const = default;
};

TEST(ToneGenAMLevels, SetAMParameterStoresUnclampedAndSetAMLevelClamps) {
    TToneGenProbe tone(nullptr);
    tone.SetAMLevel(tgAMLevel3);
    tone.SetAMParameter(tgAMLevel3, 1000.0f, 150, tgTriangle);
    EXPECT_EQ(tone.FAMAmplitudes[tgAMLevel3], 150);
    EXPECT_EQ(tone.FAMWaveforms[tgAMLevel3], tgTriangle);
    EXPECT_EQ(tone.FAMFrequencies[tgAMLevel3], 1000.0f);
    // Level 3 was selected while its entry still had the starting values, so the copies show 0,
    // sine and 0.5 * 3 = 1.5.
    EXPECT_EQ(tone.AMAmplitude(), 0) << "the copies stay, even for the selected level";
    EXPECT_EQ(tone.AMWaveform(), tgSine);
    EXPECT_EQ(tone.AMFrequency(), 1.5f);

    // Selecting the level that is already selected still has an effect: it loads the entry into
    // the copies, and the 150 is cut to 100 in the copy and in the table alike.
    tone.SetAMLevel(tgAMLevel3);
    EXPECT_EQ(tone.AMAmplitude(), 100);
    EXPECT_EQ(tone.FAMAmplitudes[tgAMLevel3], 100);
    EXPECT_EQ(tone.AMWaveform(), tgTriangle);
    EXPECT_EQ(tone.AMFrequency(), 1000.0f);
}

TEST(ToneGenAMLevels, TheLevelSettersWriteTheCopyAndTheSelectedEntry) {
    TToneGenProbe tone(nullptr);
    tone.SetAMLevel(tgAMLevel8);
    // The amplitude -7 is raised to 0 in both places, while the negative frequency passes through
    // unchanged.
    tone.SetAMAmplitude(-7);
    tone.SetAMWaveform(tgNoise);
    tone.SetAMFrequency(-12345.5f);
    EXPECT_EQ(tone.AMAmplitude(), 0);
    EXPECT_EQ(tone.AMWaveform(), tgNoise);
    EXPECT_EQ(tone.AMFrequency(), -12345.5f) << "the frequency has no limit";
    EXPECT_EQ(tone.FAMAmplitudes[tgAMLevel8], 0);
    EXPECT_EQ(tone.FAMWaveforms[tgAMLevel8], tgNoise);
    EXPECT_EQ(tone.FAMFrequencies[tgAMLevel8], -12345.5f);

    tone.SetAMAmplitude(70);
    EXPECT_EQ(tone.FAMAmplitudes[tgAMLevel8], 70);
    // As an index tgAMLevel8 is 7, so this covers the seven entries before the selected one.
    for (int k = 0; k < tgAMLevel8; ++k) {
        EXPECT_EQ(tone.FAMAmplitudes[k], 0) << "level " << k + 1;
        EXPECT_EQ(tone.FAMWaveforms[k], tgSine) << "level " << k + 1;
    }

    // A new selection replaces the copies with that entry's values, here the starting frequency
    // 0.5 * 2 = 1.0.
    tone.SetAMLevel(tgAMLevel2);
    EXPECT_EQ(tone.AMAmplitude(), 0);
    EXPECT_EQ(tone.AMWaveform(), tgSine);
    EXPECT_EQ(tone.AMFrequency(), 1.0f);
}

TEST(ToneGenAMLevels, TheMultiplierSwitchKeepsTheStoredNumbers) {
    TToneGenProbe tone(nullptr);
    tone.SetAMMultiplier(tgFalse);
    EXPECT_EQ(tone.AMUseMultiplier(), tgFalse);
    // A new probe supplies the expected table, so a switch that converted factors to Hz would show
    // up in the frequency bits.
    EXPECT_EQ(Table::Of(tone), Table::Of(TToneGenProbe(nullptr)));
}

TEST(ToneGenAMLevels, ResetAMRestoresTheTableOnly) {
    TToneGenProbe tone(nullptr);
    // Must be taken before the setters below run, as it is what the reset is measured against.
    const Table defaults = Table::Of(tone);
    tone.SetAMLevel(tgAMLevel5);
    tone.SetAMAmplitude(40);
    tone.SetAMWaveform(tgSawtooth);
    tone.SetAMFrequency(7.0f);
    tone.SetAMMultiplier(tgFalse);
    tone.SetAMNote(tgAMLevel6, "O7C");
    // Gives every entry values other than the defaults, so that a reset that missed one would
    // show. SetAMParameter leaves the copies alone: level 5 now has 33 in the table but still 40
    // in its copy.
    for (int k = 0; k < TGAMLevelCount; ++k) {
        tone.SetAMParameter(static_cast<TTGAMLevel>(k), 99.0f, 33, tgSquare);
    }

    tone.ResetAM();
    EXPECT_EQ(Table::Of(tone), defaults);
    // The reset does not reload the selected level, so the copies and the table disagree
    // afterwards: the amplitude copy of level 5 is 40 while its entry is 0. The octave 7 set by
    // "O7C" stays as well.
    EXPECT_EQ(tone.AMLevel(), tgAMLevel5);
    EXPECT_EQ(tone.AMUseMultiplier(), tgFalse);
    EXPECT_EQ(tone.FAMOctaves[tgAMLevel6], 7);
    EXPECT_EQ(tone.AMAmplitude(), 40);
    EXPECT_EQ(tone.AMWaveform(), tgSawtooth);
    EXPECT_EQ(tone.AMFrequency(), 7.0f);
}

TEST(ToneGenAMLevels, ALevelBeyondTheTableIsIgnored) {
    TToneGenProbe tone(nullptr);
    const Table before = Table::Of(tone);
    // One past the last index, 7.
    const auto beyond = static_cast<TTGAMLevel>(8);
    tone.SetAMLevel(beyond);
    tone.SetAMParameter(beyond, 5.0f, 5, tgSquare);
    EXPECT_EQ(tone.SetAMNote(beyond, "A"), 0.0f);
    EXPECT_EQ(tone.AMLevel(), tgAMLevel1);
    EXPECT_EQ(Table::Of(tone), before);
}

// Keeps what DefineProperties declares instead of streaming anything, so that the test can look at
// the declaration and run the writer itself later. Names grows with each declaration; the other
// members hold the last one.
class RecordingFiler : public platform::TFiler {
  public:
    void DefineBinaryProperty(const std::string& name, const platform::TStreamProc& read,
                              const platform::TStreamProc& write, bool data) override {
        Names.push_back(name);
        Reader = read;
        Writer = write;
        HasData = data;
    }
    std::vector<std::string> Names;
    platform::TStreamProc Reader;
    platform::TStreamProc Writer;
    bool HasData = false;
};

TEST(ToneGenAMArrayData, DefinePropertiesDeclaresTheTableAlwaysStored) {
    TToneGenProbe tone(nullptr);
    RecordingFiler filer;
    tone.DefineProperties(filer);
    ASSERT_EQ(filer.Names, std::vector<std::string>{"AMArrayData"});
    // The table still has its starting values here, so being unchanged does not keep it from being
    // stored.
    EXPECT_TRUE(filer.HasData);
    ASSERT_TRUE(filer.Writer && filer.Reader);
    platform::TMemoryStream out;
    filer.Writer(out);
    // 4 bytes for the first word and 8 levels of 12 bytes each.
    EXPECT_EQ(out.Bytes().size(), 100u);
}

TEST(ToneGenAMArrayData, TheEditorsTableIsWrittenAsItsStoredBlock) {
    TToneGenProbe tone(nullptr);
    for (int k = 0; k < 4; ++k) {
        // The amplitude and the frequencies 0.5, 1, 1.5 and 2 equal the starting values, so only
        // the waveform of these four levels changes.
        tone.SetAMParameter(static_cast<TTGAMLevel>(k), 0.5f * static_cast<float>(k + 1), 0,
                            tgSquare);
    }
    platform::TMemoryStream out;
    ASSERT_TRUE(tone.WriteBinaryProperty("AMArrayData", out));
    EXPECT_EQ(out.Bytes(), EditorBlock);
}

TEST(ToneGenAMArrayData, TheEditorsBlockReadsIntoTheTable) {
    TToneGenProbe tone(nullptr);
    platform::TMemoryStream in(EditorBlock);
    tone.ReadBinaryProperty("AMArrayData", in);
    for (int k = 0; k < TGAMLevelCount; ++k) {
        EXPECT_EQ(tone.FAMAmplitudes[k], 0) << "level " << k + 1;
        EXPECT_EQ(tone.FAMWaveforms[k], k < 4 ? tgSquare : tgSine) << "level " << k + 1;
        EXPECT_EQ(tone.FAMFrequencies[k], 0.5f * static_cast<float>(k + 1)) << "level " << k + 1;
    }
    // The whole block has been consumed, with nothing left for a following reader to trip over.
    EXPECT_EQ(in.Position(), 100u);
}

TEST(ToneGenAMArrayData, TheStoredFormRoundTripsEveryBit) {
    TToneGenProbe source(nullptr);
    // Values that a conversion through text or arithmetic could alter: a negative zero, the
    // smallest denormal, an infinity and a NaN among them.
    const float odd[TGAMLevelCount] = {-0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       1e-30f,
                                       -440.25f,
                                       3.0f};
    const std::int16_t amplitudes[TGAMLevelCount] = {-32768, -1, 0, 1, 100, 150, 32767, 7};
    for (int k = 0; k < TGAMLevelCount; ++k) {
        // SetAMParameter is used because it does not clamp; SetAMLevel would cut an amplitude such
        // as 150 on its way into the table. The steps of 37 give waveform numbers far from the
        // small ones used elsewhere.
        source.SetAMParameter(static_cast<TTGAMLevel>(k), odd[k], amplitudes[k],
                              static_cast<TTGWave>(k * 37));
    }
    platform::TMemoryStream stored;
    ASSERT_TRUE(source.WriteBinaryProperty("AMArrayData", stored));
    ASSERT_EQ(stored.Bytes().size(), 100u);

    TToneGenProbe target(nullptr);
    target.SetAMLevel(tgAMLevel2);
    // Comes after SetAMLevel and right before the read, so that a flag found set below can only
    // come from reading.
    target.ClearChangeFlags();
    // Writing left the position at the end of the stream, and reading starts from the position.
    stored.Seek(0);
    target.ReadBinaryProperty("AMArrayData", stored);
    EXPECT_EQ(Table::Of(target), Table::Of(source));
    EXPECT_EQ(target.FWaveChanged, tgFalse) << "restoring the table raises no flag";
    EXPECT_EQ(target.FADSRWaveStale, tgFalse);
    EXPECT_EQ(target.FPlainWaveStale, tgFalse);
    EXPECT_EQ(target.AMLevel(), tgAMLevel2);
    // Level 2 is selected and its entry now holds amplitude -1, yet the copy keeps the 0 it had
    // before the read.
    EXPECT_EQ(target.AMAmplitude(), 0) << "the copies are left alone";
    EXPECT_EQ(target.AMFrequency(), 1.0f);
}

TEST(ToneGenAMArrayData, WordsAreCutToTheirEntries) {
    Bytes block;
    // The first word is the index of the last level, not a count, so 0 announces one entry.
    AppendWord(block, 0);
    AppendWord(block, 0xABCD8001u); // low 16 bits: -32767
    AppendWord(block, 0xFFFFFF02u); // low 8 bits: tgTriangle
    AppendWord(block, Bits(2.5f));
    TToneGenProbe tone(nullptr);
    platform::TMemoryStream in(block);
    tone.ReadAMArrayData(in);
    EXPECT_EQ(tone.FAMAmplitudes[0], -32767);
    EXPECT_EQ(tone.FAMWaveforms[0], tgTriangle);
    EXPECT_EQ(tone.FAMFrequencies[0], 2.5f);
    EXPECT_EQ(tone.FAMAmplitudes[1], 0) << "only entry 0 was in the block";
}

TEST(ToneGenAMArrayData, ANegativeFirstWordLeavesTheTable) {
    for (const std::int32_t first : {-1, -8, std::numeric_limits<std::int32_t>::min()}) {
        TToneGenProbe tone(nullptr);
        const Table before = Table::Of(tone);
        // Eight full entries follow the negative word, so a reader that took it as unsigned or
        // dropped its sign would find data and change the table. Position 4 shows that nothing
        // after the first word is read.
        Bytes block = DistinctBlock(first, 8);
        platform::TMemoryStream in(block);
        EXPECT_NO_THROW(tone.ReadAMArrayData(in)) << "first word " << first;
        EXPECT_EQ(Table::Of(tone), before) << "first word " << first;
        EXPECT_EQ(in.Position(), 4u) << "first word " << first;
    }
}

TEST(ToneGenAMArrayData, AShortBlockKeepsWhatWasReadAndFails) {
    Bytes block = DistinctBlock(7, 8);
    // 50 bytes are the first word (4), three whole levels (36), the fourth level's amplitude and
    // waveform (8) and half of its frequency (2).
    block.resize(50);
    TToneGenProbe tone(nullptr);
    platform::TMemoryStream in(block);
    EXPECT_THROW(tone.ReadAMArrayData(in), platform::EReadError);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(tone.FAMAmplitudes[k], 10 + k) << "level " << k + 1;
        EXPECT_EQ(tone.FAMWaveforms[k], k % 5) << "level " << k + 1;
        EXPECT_EQ(tone.FAMFrequencies[k], 100.0f + static_cast<float>(k)) << "level " << k + 1;
    }
    // Words are stored as they arrive and are not undone by the failure, so the fourth level ends
    // up mixed: amplitude 13 and waveform 3 from the block, frequency 2.0 from the start.
    EXPECT_EQ(tone.FAMAmplitudes[3], 13);
    EXPECT_EQ(tone.FAMWaveforms[3], tgSawtooth);
    EXPECT_EQ(tone.FAMFrequencies[3], 2.0f) << "the word that ended early is not stored";
    for (int k = 4; k < TGAMLevelCount; ++k) {
        EXPECT_EQ(tone.FAMAmplitudes[k], 0) << "level " << k + 1;
        EXPECT_EQ(tone.FAMFrequencies[k], 0.5f * static_cast<float>(k + 1)) << "level " << k + 1;
    }
}

TEST(ToneGenAMArrayData, AShortBlockFailsThroughTheComponentToo) {
    Bytes block = EditorBlock;
    block.resize(50);
    TToneGenProbe tone(nullptr);
    platform::TMemoryStream in(block);
    EXPECT_THROW(tone.ReadBinaryProperty("AMArrayData", in), platform::EReadError);
    // The fourth waveform word lies in bytes 44 to 47, before the cut at 50, so it was stored
    // before the exception came through.
    EXPECT_EQ(tone.FAMWaveforms[3], tgSquare);
}

TEST(ToneGenAMArrayData, FewerLevelsChangeOnlyTheirEntries) {
    // Last index 2 with three entries: a complete block of 40 bytes, so the read ends without an
    // exception.
    Bytes block = DistinctBlock(2, 3);
    TToneGenProbe tone(nullptr);
    platform::TMemoryStream in(block);
    tone.ReadAMArrayData(in);
    EXPECT_EQ(in.Position(), block.size());
    EXPECT_EQ(tone.FAMAmplitudes[2], 12);
    EXPECT_EQ(tone.FAMAmplitudes[3], 0);
    EXPECT_EQ(tone.FAMFrequencies[3], 2.0f);
}

// Surplus levels are read to the end of the block but never reach past the eighth entry.
TEST(ToneGenAMArrayData, LevelsBeyondTheEighthAreReadAndDropped) {
    TToneGenProbe tone(nullptr);
    const Bytes block = DistinctBlock(11, 12);
    platform::TMemoryStream in(block);
    tone.ReadAMArrayData(in);
    EXPECT_EQ(in.Position(), block.size()) << "every surplus word is consumed";
    for (int k = 0; k < TGAMLevelCount; ++k) {
        EXPECT_EQ(tone.FAMAmplitudes[k], 10 + k) << "level " << k + 1;
        EXPECT_EQ(tone.FAMFrequencies[k], 100.0f + static_cast<float>(k)) << "level " << k + 1;
        // The octaves should still have their starting value 4; a write past the end of a table
        // could land in a neighbouring member.
        EXPECT_EQ(tone.FAMOctaves[k], 4) << "level " << k + 1;
    }

    TToneGenProbe shortTone(nullptr);
    // The first word announces ten levels but nine follow. The ninth is read and dropped, and the
    // tenth runs into the end of the stream.
    platform::TMemoryStream truncated(DistinctBlock(9, 9));
    EXPECT_THROW(shortTone.ReadAMArrayData(truncated), platform::EReadError)
        << "a surplus level that is missing still fails the read";
    // 10 + 7: the eighth entry was stored before the read failed.
    EXPECT_EQ(shortTone.FAMAmplitudes[7], 17);
}

} // namespace
