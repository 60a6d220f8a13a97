/*
 * Tests the table of eight AM levels of a tone generator and the binary property that stores it.
 * The first tests change levels through the setters and tell apart the stored entries from the
 * separate copies that belong to the selected level. The others run the stored form both ways
 * through memory streams: one word for the last level's index, then three words for each level.
 * Blocks are built word by word, independently of the writer being tested, and Table snapshots
 * taken before and after show what a call changed.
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

// Shifting the value puts the lowest byte first whatever the byte order of the machine, so 7
// becomes 07 00 00 00, as at the start of EditorBlock.
void AppendWord(Bytes& Block, std::uint32_t Word) {
    for (int Shift = 0; Shift < 32; Shift += 8) {
        Block.push_back(static_cast<std::uint8_t>(Word >> Shift));
    }
}

// Copies the representation without converting the number: 0.5f gives 0x3F000000. Compared this
// way, a NaN equals itself and -0.0f differs from 0.0f, which comparing floats would get wrong in
// both cases.
std::uint32_t Bits(float Value) {
    std::uint32_t Word = 0;
    std::memcpy(&Word, &Value, sizeof Word);
    return Word;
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
Bytes DistinctBlock(std::int32_t Last, int Entries) {
    Bytes Block;
    // The first word is the index of the last level, not a count: eight entries go with 7. It is
    // passed apart from Entries so that a test can make the two disagree, as DistinctBlock(9, 9)
    // does by announcing ten levels and holding nine.
    AppendWord(Block, static_cast<std::uint32_t>(Last));
    for (int k = 0; k < Entries; ++k) {
        AppendWord(Block, static_cast<std::uint32_t>(10 + k));
        AppendWord(Block, static_cast<std::uint32_t>(k % 5));
        AppendWord(Block, Bits(100.0f + static_cast<float>(k)));
    }
    return Block;
}

// A snapshot of the three arrays that the stored block covers. The selected level, its copies, the
// multiplier switch and the octaves are not in it, so tests that care about those check them
// separately.
struct Table {
    std::array<std::int16_t, TGAMLevelCount> Amplitudes;
    std::array<TTGWave, TGAMLevelCount> Waves;
    std::array<std::uint32_t, TGAMLevelCount> FrequencyBits;

    static Table Of(const TToneGenProbe& Tone) {
        // The frequency words start at zero here and are filled in by the loop below.
        Table Result{Tone.FAMAmplitudes, Tone.FAMWaveforms, {}};
        for (int k = 0; k < TGAMLevelCount; ++k) {
            Result.FrequencyBits[k] = Bits(Tone.FAMFrequencies[k]);
        }
        return Result;
    }
    // Compares member by member, which is exact for frequencies only because they are held as
    // bits.
    bool operator==(const Table&) const = default;
};

TEST(ToneGenAMLevels, SetAMParameterStoresUnclampedAndSetAMLevelClamps) {
    TToneGenProbe Tone(nullptr);
    // Level 3 is selected before its entry is written, so the checks on the copies below cover the
    // case where one might expect them to follow.
    Tone.SetAMLevel(tgAMLevel3);
    Tone.SetAMParameter(tgAMLevel3, 1000.0f, 150, tgTriangle);
    EXPECT_EQ(Tone.FAMAmplitudes[tgAMLevel3], 150);
    EXPECT_EQ(Tone.FAMWaveforms[tgAMLevel3], tgTriangle);
    EXPECT_EQ(Tone.FAMFrequencies[tgAMLevel3], 1000.0f);
    EXPECT_EQ(Tone.AMAmplitude(), 0) << "the copies stay, even for the selected level";
    EXPECT_EQ(Tone.AMWaveform(), tgSine);
    // This is level 3's default frequency, 0.5 * (2 + 1), loaded into the copy when the level was
    // selected.
    EXPECT_EQ(Tone.AMFrequency(), 1.5f);

    // Selecting the level that is already selected still reloads the copies. This is also where
    // 150 is cut to 100, both in the copy and back in the table entry.
    Tone.SetAMLevel(tgAMLevel3);
    EXPECT_EQ(Tone.AMAmplitude(), 100);
    EXPECT_EQ(Tone.FAMAmplitudes[tgAMLevel3], 100);
    EXPECT_EQ(Tone.AMWaveform(), tgTriangle);
    EXPECT_EQ(Tone.AMFrequency(), 1000.0f);
}

TEST(ToneGenAMLevels, TheLevelSettersWriteTheCopyAndTheSelectedEntry) {
    TToneGenProbe Tone(nullptr);
    Tone.SetAMLevel(tgAMLevel8);
    Tone.SetAMAmplitude(-7);
    Tone.SetAMWaveform(tgNoise);
    Tone.SetAMFrequency(-12345.5f);
    EXPECT_EQ(Tone.AMAmplitude(), 0);
    EXPECT_EQ(Tone.AMWaveform(), tgNoise);
    EXPECT_EQ(Tone.AMFrequency(), -12345.5f) << "the frequency has no limit";
    EXPECT_EQ(Tone.FAMAmplitudes[tgAMLevel8], 0);
    EXPECT_EQ(Tone.FAMWaveforms[tgAMLevel8], tgNoise);
    EXPECT_EQ(Tone.FAMFrequencies[tgAMLevel8], -12345.5f);

    // The 0 stored above equals the default amplitude and could not prove that the entry is
    // written; 70 can.
    Tone.SetAMAmplitude(70);
    EXPECT_EQ(Tone.FAMAmplitudes[tgAMLevel8], 70);
    // Runs over indexes 0 to 6, the levels that were not selected, to show that the setters
    // reached no other entry.
    for (int k = 0; k < tgAMLevel8; ++k) {
        EXPECT_EQ(Tone.FAMAmplitudes[k], 0) << "level " << k + 1;
        EXPECT_EQ(Tone.FAMWaveforms[k], tgSine) << "level " << k + 1;
    }

    // Changing the level replaces the copies with the new level's own entry, here the untouched
    // defaults with frequency 0.5 * 2 = 1.0.
    Tone.SetAMLevel(tgAMLevel2);
    EXPECT_EQ(Tone.AMAmplitude(), 0);
    EXPECT_EQ(Tone.AMWaveform(), tgSine);
    EXPECT_EQ(Tone.AMFrequency(), 1.0f);
}

TEST(ToneGenAMLevels, TheMultiplierSwitchKeepsTheStoredNumbers) {
    TToneGenProbe Tone(nullptr);
    Tone.SetAMMultiplier(tgFalse);
    EXPECT_EQ(Tone.AMUseMultiplier(), tgFalse);
    // A new generator supplies the expected table, so any rescaling of the frequencies by the
    // switch would show.
    EXPECT_EQ(Table::Of(Tone), Table::Of(TToneGenProbe(nullptr)));
}

TEST(ToneGenAMLevels, ResetAMRestoresTheTableOnly) {
    TToneGenProbe Tone(nullptr);
    const Table Defaults = Table::Of(Tone);
    Tone.SetAMLevel(tgAMLevel5);
    Tone.SetAMAmplitude(40);
    Tone.SetAMWaveform(tgSawtooth);
    Tone.SetAMFrequency(7.0f);
    Tone.SetAMMultiplier(tgFalse);
    // The octave is kept outside the table, so it shows whether the reset goes further than the
    // three arrays.
    Tone.SetAMNote(tgAMLevel6, "O7C");
    // This also overwrites the selected level 5 with 33, square and 99, while its copies keep 40,
    // sawtooth and 7. The last three checks therefore prove that neither this loop nor the reset
    // touches the copies.
    for (int k = 0; k < TGAMLevelCount; ++k) {
        Tone.SetAMParameter(static_cast<TTGAMLevel>(k), 99.0f, 33, tgSquare);
    }

    Tone.ResetAM();
    EXPECT_EQ(Table::Of(Tone), Defaults);
    EXPECT_EQ(Tone.AMLevel(), tgAMLevel5);
    EXPECT_EQ(Tone.AMUseMultiplier(), tgFalse);
    EXPECT_EQ(Tone.FAMOctaves[tgAMLevel6], 7);
    EXPECT_EQ(Tone.AMAmplitude(), 40);
    EXPECT_EQ(Tone.AMWaveform(), tgSawtooth);
    EXPECT_EQ(Tone.AMFrequency(), 7.0f);
}

TEST(ToneGenAMLevels, ALevelBeyondTheTableIsIgnored) {
    TToneGenProbe Tone(nullptr);
    const Table Before = Table::Of(Tone);
    // The valid indexes are 0 to 7, so 8 is the first one past the end.
    const auto Beyond = static_cast<TTGAMLevel>(8);
    Tone.SetAMLevel(Beyond);
    Tone.SetAMParameter(Beyond, 5.0f, 5, tgSquare);
    EXPECT_EQ(Tone.SetAMNote(Beyond, "A"), 0.0f);
    EXPECT_EQ(Tone.AMLevel(), tgAMLevel1);
    EXPECT_EQ(Table::Of(Tone), Before);
}

// Stores the callbacks it is given without running them, so the test can call the writer itself on
// a stream of its own.
class RecordingFiler : public platform::TFiler {
  public:
    void DefineBinaryProperty(const std::string& Name, const platform::TStreamProc& Read,
                              const platform::TStreamProc& Write, bool Data) override {
        // Names grows with each declaration, while the other members keep only the latest one. The
        // test first checks that there is exactly one name, so the callbacks are known to belong
        // to it.
        Names.push_back(Name);
        Reader = Read;
        Writer = Write;
        HasData = Data;
    }
    std::vector<std::string> Names;
    platform::TStreamProc Reader;
    platform::TStreamProc Writer;
    bool HasData = false;
};

TEST(ToneGenAMArrayData, DefinePropertiesDeclaresTheTableAlwaysStored) {
    TToneGenProbe Tone(nullptr);
    RecordingFiler Filer;
    Tone.DefineProperties(Filer);
    ASSERT_EQ(Filer.Names, std::vector<std::string>{"AMArrayData"});
    EXPECT_TRUE(Filer.HasData);
    // Stops the test here if a callback is missing, because the writer is called just below.
    ASSERT_TRUE(Filer.Writer && Filer.Reader);
    platform::TMemoryStream Out;
    Filer.Writer(Out);
    // One word of 4 bytes and eight levels of 12 bytes: 4 + 8 * 12 = 100.
    EXPECT_EQ(Out.Bytes().size(), 100u);
}

TEST(ToneGenAMArrayData, TheEditorsTableIsWrittenAsItsStoredBlock) {
    TToneGenProbe Tone(nullptr);
    // Sets the first four levels to square at 0.5, 1.0, 1.5 and 2.0, which are their default
    // frequencies. Levels 5 to 8 are left alone and must still appear in the block.
    for (int k = 0; k < 4; ++k) {
        Tone.SetAMParameter(static_cast<TTGAMLevel>(k), 0.5f * static_cast<float>(k + 1), 0,
                            tgSquare);
    }
    platform::TMemoryStream Out;
    ASSERT_TRUE(Tone.WriteBinaryProperty("AMArrayData", Out));
    EXPECT_EQ(Out.Bytes(), EditorBlock);
}

TEST(ToneGenAMArrayData, TheEditorsBlockReadsIntoTheTable) {
    TToneGenProbe Tone(nullptr);
    platform::TMemoryStream In(EditorBlock);
    Tone.ReadBinaryProperty("AMArrayData", In);
    for (int k = 0; k < TGAMLevelCount; ++k) {
        EXPECT_EQ(Tone.FAMAmplitudes[k], 0) << "level " << k + 1;
        EXPECT_EQ(Tone.FAMWaveforms[k], k < 4 ? tgSquare : tgSine) << "level " << k + 1;
        EXPECT_EQ(Tone.FAMFrequencies[k], 0.5f * static_cast<float>(k + 1)) << "level " << k + 1;
    }
    // The reader has to stop exactly at the end of the block, neither short of it nor past it.
    EXPECT_EQ(In.Position(), 100u);
}

TEST(ToneGenAMArrayData, TheStoredFormRoundTripsEveryBit) {
    TToneGenProbe Source(nullptr);
    // Values whose bits are easily lost: the sign of zero, the smallest denormal, an infinity and
    // a NaN would not all survive a detour through arithmetic or text.
    const float Odd[TGAMLevelCount] = {-0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       1e-30f,
                                       -440.25f,
                                       3.0f};
    // Includes both ends of the 16-bit range and values outside 0 to 100, so a clamp in the writer
    // or the reader would be noticed.
    const std::int16_t Amplitudes[TGAMLevelCount] = {-32768, -1, 0, 1, 100, 150, 32767, 7};
    for (int k = 0; k < TGAMLevelCount; ++k) {
        // The waveforms go up in steps of 37, far beyond the 0 to 4 used elsewhere, so the stored
        // form must carry them without checking them.
        Source.SetAMParameter(static_cast<TTGAMLevel>(k), Odd[k], Amplitudes[k],
                              static_cast<TTGWave>(k * 37));
    }
    platform::TMemoryStream Stored;
    ASSERT_TRUE(Source.WriteBinaryProperty("AMArrayData", Stored));
    ASSERT_EQ(Stored.Bytes().size(), 100u);

    TToneGenProbe Target(nullptr);
    // Loads the copies from level 2's defaults, 0 and 1.0. The block then gives that entry an
    // amplitude of -1, so copies that followed the table would fail the last checks.
    Target.SetAMLevel(tgAMLevel2);
    // Starts with the flags down, so that a raised one can only come from the read.
    Target.ClearChangeFlags();
    // Writing left the position at the end of the stream, and the read has to begin at byte 0.
    Stored.Seek(0);
    Target.ReadBinaryProperty("AMArrayData", Stored);
    EXPECT_EQ(Table::Of(Target), Table::Of(Source));
    EXPECT_EQ(Target.FWaveChanged, tgFalse) << "restoring the table raises no flag";
    EXPECT_EQ(Target.FADSRWaveStale, tgFalse);
    EXPECT_EQ(Target.FPlainWaveStale, tgFalse);
    EXPECT_EQ(Target.AMLevel(), tgAMLevel2);
    EXPECT_EQ(Target.AMAmplitude(), 0) << "the copies are left alone";
    EXPECT_EQ(Target.AMFrequency(), 1.0f);
}

TEST(ToneGenAMArrayData, WordsAreCutToTheirEntries) {
    Bytes Block;
    // A last index of 0 announces a single level.
    AppendWord(Block, 0);
    AppendWord(Block, 0xABCD8001u); // low 16 bits: -32767
    AppendWord(Block, 0xFFFFFF02u); // low 8 bits: tgTriangle
    AppendWord(Block, Bits(2.5f));
    TToneGenProbe Tone(nullptr);
    platform::TMemoryStream In(Block);
    Tone.ReadAMArrayData(In);
    EXPECT_EQ(Tone.FAMAmplitudes[0], -32767);
    EXPECT_EQ(Tone.FAMWaveforms[0], tgTriangle);
    EXPECT_EQ(Tone.FAMFrequencies[0], 2.5f);
    EXPECT_EQ(Tone.FAMAmplitudes[1], 0) << "only entry 0 was in the block";
}

TEST(ToneGenAMArrayData, ANegativeFirstWordLeavesTheTable) {
    // Covers an index just below the first entry, a larger negative one and the lowest 32-bit
    // value, where a further subtraction would overflow.
    for (const std::int32_t First : {-1, -8, std::numeric_limits<std::int32_t>::min()}) {
        TToneGenProbe Tone(nullptr);
        const Table Before = Table::Of(Tone);
        // Eight complete entries follow the negative word, so a reader that went on regardless
        // would visibly change the table.
        Bytes Block = DistinctBlock(First, 8);
        platform::TMemoryStream In(Block);
        EXPECT_NO_THROW(Tone.ReadAMArrayData(In)) << "first word " << First;
        EXPECT_EQ(Table::Of(Tone), Before) << "first word " << First;
        // Only the first word is consumed; the entries behind it stay unread.
        EXPECT_EQ(In.Position(), 4u) << "first word " << First;
    }
}

TEST(ToneGenAMArrayData, AShortBlockKeepsWhatWasReadAndFails) {
    Bytes Block = DistinctBlock(7, 8);
    // The cut falls inside level 4: 4 + 3 * 12 = 40 bytes cover three levels, the next 8 hold its
    // amplitude and waveform, and only 2 of the 4 frequency bytes remain.
    Block.resize(50);
    TToneGenProbe Tone(nullptr);
    platform::TMemoryStream In(Block);
    EXPECT_THROW(Tone.ReadAMArrayData(In), platform::EReadError);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Tone.FAMAmplitudes[k], 10 + k) << "level " << k + 1;
        EXPECT_EQ(Tone.FAMWaveforms[k], k % 5) << "level " << k + 1;
        EXPECT_EQ(Tone.FAMFrequencies[k], 100.0f + static_cast<float>(k)) << "level " << k + 1;
    }
    // Level 4 ends up mixed, with the new amplitude and waveform beside its default frequency,
    // because each word is stored as soon as it is read and nothing is rolled back.
    EXPECT_EQ(Tone.FAMAmplitudes[3], 13);
    EXPECT_EQ(Tone.FAMWaveforms[3], tgSawtooth);
    EXPECT_EQ(Tone.FAMFrequencies[3], 2.0f) << "the word that ended early is not stored";
    for (int k = 4; k < TGAMLevelCount; ++k) {
        EXPECT_EQ(Tone.FAMAmplitudes[k], 0) << "level " << k + 1;
        EXPECT_EQ(Tone.FAMFrequencies[k], 0.5f * static_cast<float>(k + 1)) << "level " << k + 1;
    }
}

TEST(ToneGenAMArrayData, AShortBlockFailsThroughTheComponentToo) {
    Bytes Block = EditorBlock;
    Block.resize(50);
    TToneGenProbe Tone(nullptr);
    platform::TMemoryStream In(Block);
    EXPECT_THROW(Tone.ReadBinaryProperty("AMArrayData", In), platform::EReadError);
    // Level 4's waveform word ends at byte 48, before the cut at 50, so it is stored although the
    // read then fails.
    EXPECT_EQ(Tone.FAMWaveforms[3], tgSquare);
}

TEST(ToneGenAMArrayData, FewerLevelsChangeOnlyTheirEntries) {
    // Last index 2 with three entries makes 4 + 3 * 12 = 40 bytes, a complete block that is merely
    // shorter than the full table.
    Bytes Block = DistinctBlock(2, 3);
    TToneGenProbe Tone(nullptr);
    platform::TMemoryStream In(Block);
    Tone.ReadAMArrayData(In);
    EXPECT_EQ(In.Position(), Block.size());
    EXPECT_EQ(Tone.FAMAmplitudes[2], 12);
    EXPECT_EQ(Tone.FAMAmplitudes[3], 0);
    EXPECT_EQ(Tone.FAMFrequencies[3], 2.0f);
}

// Surplus levels are read to the end of the block but never reach past the eighth entry.
TEST(ToneGenAMArrayData, LevelsBeyondTheEighthAreReadAndDropped) {
    TToneGenProbe Tone(nullptr);
    const Bytes Block = DistinctBlock(11, 12);
    platform::TMemoryStream In(Block);
    Tone.ReadAMArrayData(In);
    EXPECT_EQ(In.Position(), Block.size()) << "every surplus word is consumed";
    for (int k = 0; k < TGAMLevelCount; ++k) {
        EXPECT_EQ(Tone.FAMAmplitudes[k], 10 + k) << "level " << k + 1;
        EXPECT_EQ(Tone.FAMFrequencies[k], 100.0f + static_cast<float>(k)) << "level " << k + 1;
        // The octaves are not part of the block; finding 4 in each of them shows that the surplus
        // levels did not spill into them.
        EXPECT_EQ(Tone.FAMOctaves[k], 4) << "level " << k + 1;
    }

    TToneGenProbe Short(nullptr);
    // Announces ten levels but holds nine, 112 bytes in all, so the read fails on a level that
    // would have been dropped anyway.
    platform::TMemoryStream Truncated(DistinctBlock(9, 9));
    EXPECT_THROW(Short.ReadAMArrayData(Truncated), platform::EReadError)
        << "a surplus level that is missing still fails the read";
    // The eighth level, 10 + 7, was stored before the failure.
    EXPECT_EQ(Short.FAMAmplitudes[7], 17);
}

} // namespace
