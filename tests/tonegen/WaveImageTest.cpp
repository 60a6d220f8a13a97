// CreateWaveform: the whole image (header, data, tail), the change flags, the envelope step and
// the failures.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Exceptions.h"
#include "ReferenceBuildOf.h"
#include "SoundOutput.h"
#include "SynthesisTestSupport.h"

namespace {

// Reads four bytes with the low byte first, so 4E 05 00 00 gives 0x054E = 1358. The top byte is
// widened to unsigned before its shift, because a byte of 0x80 or more moved up by 24 does not fit
// a signed int. The caller keeps at + 3 inside the vector; operator[] does not check it.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Takes the four characters of a chunk name as they stand, so the format chunk compares equal to
// "fmt " with its trailing space.
std::string Id(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// The sample data of an image, tail included.
std::vector<std::uint8_t> DataOf(const std::vector<std::uint8_t>& image) {
    // The header takes the first 44 bytes, so the first sample of the image is at index 0 of the
    // result. The image must hold at least those 44 bytes, or the range would start past its end.
    return std::vector<std::uint8_t>(image.begin() + 44, image.end());
}

TEST(WaveImage, HeaderSizesAndTail) {
    struct Case {
        const char* Name;
        TTGResolution Resolution;
        TTGQuality Quality;
        TTGBool Stereo;
        std::int16_t Duration;
        // Bytes of sample data, cut to a whole byte and not to a whole frame: 44100 Hz * 2 bytes *
        // 15 ms / 1000 = 1323, which is 661 samples and one byte over.
        std::uint32_t N;
        std::uint16_t Channels;
        std::uint32_t Rate;
        std::uint32_t ByteRate;
        std::uint16_t BlockAlign;
        std::uint16_t Bits;
        // The bytes of a last frame that straddles the end of the data. In the 1323-byte mono case
        // the sample 0x7FFF has its low byte FF inside the data and its high byte 7F in the tail;
        // in the 2646-byte stereo case the left sample still fits and the whole right one, FF 7F,
        // falls in the tail.
        std::vector<std::uint8_t> TailStart; // then the fill byte to the end
    };
    const Case cases[] = {
        {"default tone", tg16Bit, tgHiQ, tgFalse, 100, 19200, 1, 96000, 192000, 2, 16, {}},
        {"15 ms LoQ 16-bit mono",
         tg16Bit,
         tgLoQ,
         tgFalse,
         15,
         1323,
         1,
         44100,
         88200,
         2,
         16,
         {0x7F}},
        {"15 ms LoQ 16-bit stereo",
         tg16Bit,
         tgLoQ,
         tgTrue,
         15,
         2646,
         2,
         44100,
         176400,
         4,
         16,
         {0xFF, 0x7F}},
        {"8-bit HiQ stereo", tg8Bit, tgHiQ, tgTrue, 10, 1920, 2, 96000, 192000, 2, 8, {}},
        {"8-bit LoQ mono", tg8Bit, tgLoQ, tgFalse, 15, 661, 1, 44100, 44100, 1, 8, {}},
    };
    for (const Case& c : cases) {
        TToneGenProbe tg;
        tg.SetFrequency(440);
        tg.SetWaveform(tgSquare);
        tg.SetResolution(c.Resolution);
        tg.SetQuality(c.Quality);
        tg.SetStereo(c.Stereo);
        tg.SetDuration(c.Duration);
        ASSERT_EQ(tg.CreateWaveform(tgFalse), tgTrue) << c.Name;
        const std::vector<std::uint8_t> image = tg.Image();
        // The image is longer than its header says: 44 header bytes, N bytes of data and a 32-byte
        // tail. For the default tone that is 44 + 19200 + 32 = 19276.
        ASSERT_EQ(tg.FDataSize, static_cast<std::int32_t>(44 + c.N + 32)) << c.Name;
        EXPECT_EQ(Id(image, 0), "RIFF") << c.Name;
        // The RIFF size leaves out the 8 bytes before WAVE: 44 - 8 + N = N + 36. The tail is not
        // counted, so a reader that goes by the header stops before it.
        EXPECT_EQ(Le32(image, 4), c.N + 36) << c.Name;
        EXPECT_EQ(Id(image, 8), "WAVE") << c.Name;
        EXPECT_EQ(Id(image, 12), "fmt ") << c.Name;
        EXPECT_EQ(Le32(image, 16), 16u) << c.Name;
        EXPECT_EQ(Le16(image, 20), 1) << c.Name;
        EXPECT_EQ(Le16(image, 22), c.Channels) << c.Name;
        EXPECT_EQ(Le32(image, 24), c.Rate) << c.Name;
        EXPECT_EQ(Le32(image, 28), c.ByteRate) << c.Name;
        EXPECT_EQ(Le16(image, 32), c.BlockAlign) << c.Name;
        EXPECT_EQ(Le16(image, 34), c.Bits) << c.Name;
        EXPECT_EQ(Id(image, 36), "data") << c.Name;
        EXPECT_EQ(Le32(image, 40), c.N) << c.Name;

        // Silence in either format: 16-bit samples are signed and rest at 0, 8-bit samples are
        // unsigned and rest at the middle, 0x80.
        const std::uint8_t fill = c.Bits == 16 ? 0x00 : 0x80;
        const std::size_t tail = 44 + c.N;
        for (std::size_t i = 0; i < 32; ++i) {
            const std::uint8_t expected = i < c.TailStart.size() ? c.TailStart[i] : fill;
            EXPECT_EQ(image[tail + i], expected) << c.Name << ", tail byte " << i;
        }
    }
}

TEST(WaveImage, MakeWaveHeaderFillsEveryField) {
    TWaveHeader header;
    // The struct starts as 0xAA throughout, a value that the expected header does not contain, so
    // a field that the call leaves unset shows up.
    std::memset(&header, 0xAA, sizeof header);
    TToneGenProbe::MakeWaveHeader(-1, 0, 0, header, 1322);
    std::vector<std::uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    // The data size 1322 is 0x052A, stored low byte first as 2A 05, and the RIFF size is 1322 + 36
    // = 1358, stored as 4E 05. Comparing raw bytes also pins the struct's size at 44, with no
    // padding between the fields.
    const std::vector<std::uint8_t> expected = {
        'R',  'I', 'F', 'F', 0x4E, 0x05, 0,   0,   'W', 'A',  'V',  'E',  'f', 'm',  't',
        ' ',  16,  0,   0,   0,    1,    0,   2,   0,   0x44, 0xAC, 0,    0,   0x88, 0x58,
        0x01, 0,   2,   0,   8,    0,    'd', 'a', 't', 'a',  0x2A, 0x05, 0,   0};
    EXPECT_EQ(bytes, expected) << "8-bit stereo at 44100 Hz";
}

TEST(WaveImage, FlagsAfterEachKindOfBuild) {
    struct Case {
        const char* Name;
        TTGBool Adsr;
        TTGBool Changed, AdsrStale, PlainStale;
    };
    const Case cases[] = {{"plain", tgFalse, tgFalse, tgTrue, tgFalse},
                          {"enveloped", tgTrue, tgFalse, tgFalse, tgTrue},
                          {"any non-zero asks for the envelope", 2, tgFalse, tgFalse, tgTrue}};
    for (const Case& c : cases) {
        TToneGenProbe tg;
        // The first flag starts non-zero so that the build is seen to clear it. The other two
        // start at 0, so the one that ends as tgTrue was set by the build: making one kind of
        // image marks the other kind stale.
        tg.SetFlags(7, 0, 0);
        ASSERT_EQ(tg.CreateWaveform(c.Adsr), tgTrue) << c.Name;
        EXPECT_EQ(tg.FWaveChanged, c.Changed) << c.Name;
        EXPECT_EQ(tg.FADSRWaveStale, c.AdsrStale) << c.Name;
        EXPECT_EQ(tg.FPlainWaveStale, c.PlainStale) << c.Name;
    }
}

TEST(WaveImage, EnvelopeShapesOnlyTheData) {
    // Both generators keep their default parameters, so the envelope flag is the one thing that
    // differs between the two builds.
    TToneGenProbe plain;
    TToneGenProbe shaped;
    ASSERT_EQ(plain.CreateWaveform(tgFalse), tgTrue);
    ASSERT_EQ(shaped.CreateWaveform(tgTrue), tgTrue);
    const std::vector<std::uint8_t> p = plain.Image();
    const std::vector<std::uint8_t> s = shaped.Image();
    ASSERT_EQ(p.size(), s.size());
    EXPECT_TRUE(std::equal(p.begin(), p.begin() + 44, s.begin())) << "the header is untouched";
    const std::vector<std::uint8_t> pd = DataOf(p);
    const std::vector<std::uint8_t> sd = DataOf(s);
    EXPECT_EQ(synthtest::Sample16(sd, 0), 0);
    // These frames span about 10 to 15 % of the 9600 frames (960 to 1440). The envelope is at full
    // level there, so the samples must pass through unchanged.
    for (std::size_t frame = 961; frame <= 1441; ++frame) {
        ASSERT_EQ(synthtest::Sample16(sd, frame), synthtest::Sample16(pd, frame))
            << "hold, frame " << frame;
    }
    // About 35 to 70 % of the note (frames 3360 to 6720). The expected half is an integer division
    // that cuts toward zero: a plain sample of -32767 must come out as -16383, not -16384.
    for (std::size_t frame = 3363; frame <= 6723; ++frame) {
        ASSERT_EQ(synthtest::Sample16(sd, frame), synthtest::Sample16(pd, frame) / 2)
            << "sustain at 50 %, frame " << frame;
    }
    // Frame 9599 is the last of 100 ms at 96000 Hz. One unit either way is allowed, as the ramp
    // need not land on exactly 0 there.
    EXPECT_LE(std::abs(synthtest::Sample16(sd, 9599)), 1) << "the release ends near silence";

    // Building the plain image again drops the envelope.
    ASSERT_EQ(shaped.CreateWaveform(tgFalse), tgTrue);
    EXPECT_EQ(shaped.Image(), p);
}

TEST(WaveImage, EachBuildReplacesTheImage) {
    TToneGenProbe tg;
    ASSERT_EQ(tg.CreateWaveform(tgFalse), tgTrue);
    // A copy, so it outlives the two rebuilds below and can be compared with the third image.
    const std::vector<std::uint8_t> first = tg.Image();
    tg.SetDuration(20);
    tg.SetResolution(tg8Bit);
    ASSERT_EQ(tg.CreateWaveform(tgFalse), tgTrue);
    // 20 ms at 96000 Hz with one byte a sample is 1920 bytes. The smaller build must report its
    // own size, not that of the 19276-byte image before it.
    EXPECT_EQ(tg.FDataSize, 44 + 1920 + 32);
    EXPECT_EQ(tg.GetDataBuffer(), tg.Block());
    tg.SetDuration(100);
    tg.SetResolution(tg16Bit);
    ASSERT_EQ(tg.CreateWaveform(tgFalse), tgTrue);
    EXPECT_EQ(tg.Image(), first) << "the same parameters give the same bytes";
}

// A build that raises leaves no image: what the partials before the failing one made would play
// and export under a header that claims the whole data chunk. The change flags stay as they were.
TEST(WaveImage, FailedPartialLeavesNoImageAndKeepsTheFlags) {
    struct Case {
        const char* Name;
        TTGWave Wave;
        float Frequency;
        bool ZeroDivide;
    };
    // At 44100 Hz a 29401 Hz period is about 1.49997 samples, too short for a triangle to have a
    // half of one whole sample. NaN and 1e19 have no counterpart in a signed 64-bit integer, whose
    // top is about 9.22e18.
    const Case cases[] = {
        {"triangle with half 0", tgTriangle, 29401.0f, true},
        {"level frequency NaN", tgSquare, std::numeric_limits<float>::quiet_NaN(), false},
        {"level frequency past 2^63", tgSine, 1e19f, false},
    };
    for (const Case& c : cases) {
        TToneGenProbe tg;
        tg.SetQuality(tgLoQ);
        tg.SetWaveform(tgSquare);
        // With the multiplier off, the level frequencies below are taken in Hz.
        tg.SetAMMultiplier(tgFalse);
        tg.SetAMParameter(tgAMLevel1, 100.0f, 30, tgSquare);
        // 0.5 Hz truncates to 0: level 2 is left out, and the build succeeds.
        tg.SetAMParameter(tgAMLevel2, 0.5f, 20, c.Wave);
        // This build has to succeed first: the null buffer checked below then shows that an
        // existing image was dropped, not that there had been none.
        ASSERT_EQ(tg.CreateWaveform(tgFalse), tgTrue) << c.Name;

        tg.SetAMParameter(tgAMLevel2, c.Frequency, 20, c.Wave);
        // A finished enveloped build would overwrite both the 5 and the 3, as the flags test
        // shows, so finding them again means the failed build left them alone.
        tg.SetFlags(5, tgFalse, 3);
        // EXPECT_THROW needs its exception type at compile time, hence one branch for each type.
        if (c.ZeroDivide) {
            EXPECT_THROW(tg.CreateWaveform(tgTrue), platform::EZeroDivide) << c.Name;
        } else {
            EXPECT_THROW(tg.CreateWaveform(tgTrue), platform::EInvalidOp) << c.Name;
        }
        EXPECT_EQ(tg.GetDataBuffer(), nullptr) << c.Name;
        EXPECT_EQ(tg.GetDataSize(), 0) << c.Name;
        EXPECT_EQ(tg.FWaveChanged, 5) << c.Name;
        EXPECT_EQ(tg.FADSRWaveStale, tgFalse) << c.Name;
        EXPECT_EQ(tg.FPlainWaveStale, 3) << c.Name;
    }
}

// The largest image lives in a block of its own (mapped for huge pages), which the next build of
// the same size writes over: nothing of the noise before may show through the square after.
TEST(WaveImage, TheLargestImageMatchesTheReferenceWhenItsBlockIsReused) {
    TToneGenProbe tg;
    // The top of the 16-bit duration: 32767 ms at 96000 Hz is 3145632 frames, and at 4 bytes a
    // frame 12582528 bytes of data.
    tg.SetDuration(32767);
    tg.SetStereo(tgTrue);
    tg.SetWaveform(tgNoise);
    ASSERT_EQ(tg.CreateWaveform(tgFalse), tgTrue);
    const std::uint8_t* block = tg.GetDataBuffer();
    // Waveform, frequency and envelope change the bytes but not their number, so this build can
    // take over the block that holds the noise.
    tg.SetWaveform(tgSquare);
    tg.SetFrequency(997);
    ASSERT_EQ(tg.CreateWaveform(tgTrue), tgTrue);
    EXPECT_EQ(tg.GetDataBuffer(), block) << "a build of the same size keeps its block";
    std::vector<std::uint8_t> expected;
    tonegen::reference::Image(ReferenceBuildOf(tg, true), expected);
    EXPECT_TRUE(tg.Image() == expected);
}

// Small images are kept and copied when the same note is built again; each parameter that
// shapes the bytes must lead to a new build, and the note built before comes back unchanged.
TEST(WaveImage, ANoteBuiltAgainIsTheSameAndEveryChangeBuildsAnew) {
    struct Change {
        const char* Name;
        std::function<void(TToneGenProbe&)> Apply;
    };
    // Each entry changes one parameter of the first note. The level and multiplier entries write
    // the fields directly, past the setters, so the build has to notice the change from the values
    // themselves. -0 compares equal to 0 but has other bits; whichever way it is matched, the
    // result must agree with the reference.
    const Change changes[] = {
        {"frequency", [](TToneGenProbe& tg) { tg.SetFrequency(441); }},
        {"waveform", [](TToneGenProbe& tg) { tg.SetWaveform(tgTriangle); }},
        {"duration", [](TToneGenProbe& tg) { tg.SetDuration(101); }},
        {"resolution", [](TToneGenProbe& tg) { tg.SetResolution(tg8Bit); }},
        {"quality", [](TToneGenProbe& tg) { tg.SetQuality(tgLoQ); }},
        {"stereo", [](TToneGenProbe& tg) { tg.SetStereo(tgTrue); }},
        {"level amplitude", [](TToneGenProbe& tg) { tg.FAMAmplitudes[2] = 11; }},
        {"level waveform", [](TToneGenProbe& tg) { tg.FAMWaveforms[0] = tgNoise; }},
        {"level frequency", [](TToneGenProbe& tg) { tg.FAMFrequencies[0] = 0.75f; }},
        {"level frequency -0", [](TToneGenProbe& tg) { tg.FAMFrequencies[1] = -0.0f; }},
        {"multiplier", [](TToneGenProbe& tg) { tg.FAMUseMultiplier = tgFalse; }},
        {"attack", [](TToneGenProbe& tg) { tg.SetAttack(11); }},
        {"hold", [](TToneGenProbe& tg) { tg.SetHold(6); }},
        {"decay", [](TToneGenProbe& tg) { tg.SetDecay(21); }},
        {"sustain", [](TToneGenProbe& tg) { tg.SetSustain(51); }},
        {"release", [](TToneGenProbe& tg) { tg.SetRelease(31); }},
    };
    const auto setUp = [](TToneGenProbe& tg) {
        tg.SetAMParameter(tgAMLevel1, 1.0f, 10, tgSine);
        tg.SetAMParameter(tgAMLevel2, 0.0f, 10, tgSquare);
        tg.SetAMParameter(tgAMLevel3, 1.5f, 10, tgSawtooth);
    };
    for (const Change& c : changes) {
        TToneGenProbe tg;
        setUp(tg);
        // Built with the envelope, since attack, hold, decay, sustain and release would not reach
        // the bytes of a plain build.
        ASSERT_EQ(tg.CreateWaveform(tgTrue), tgTrue);
        const std::vector<std::uint8_t> before = tg.Image();
        c.Apply(tg);
        ASSERT_EQ(tg.CreateWaveform(tgTrue), tgTrue);
        std::vector<std::uint8_t> expected;
        tonegen::reference::Image(ReferenceBuildOf(tg, true), expected);
        EXPECT_TRUE(tg.Image() == expected) << c.Name << ": the changed note is built anew";

        // A second generator with the first settings. Its image must equal the one from before the
        // change, so a kept image that was written over, or one matched without regard to the
        // changed parameter, shows up here.
        TToneGenProbe again;
        setUp(again);
        ASSERT_EQ(again.CreateWaveform(tgTrue), tgTrue);
        EXPECT_TRUE(again.Image() == before) << c.Name << ": the first note comes back the same";
    }
}

TEST(WaveImage, BuildStopsTheSoundInProgress) {
    TToneGenProbe tg;
    tg.SetDuration(1000);
    ASSERT_EQ(tg.CreateWaveform(tgFalse), tgTrue);
    // The sound is given the generator's own buffer, which the next build writes over or replaces,
    // so the build has to stop it. Looping rules out that the sound simply reached its end before
    // the check.
    ASSERT_TRUE(
        platform::PlaySound(tg.GetDataBuffer(), static_cast<std::size_t>(tg.FDataSize),
                            platform::SND_MEMORY | platform::SND_ASYNC | platform::SND_LOOP));
    ASSERT_TRUE(platform::IsSoundPlaying());
    ASSERT_EQ(tg.CreateWaveform(tgFalse), tgTrue);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool LimitsAddressSpace = false; // the sanitizers reserve far more than any limit
#else
constexpr bool LimitsAddressSpace = true;
#endif

// Current size of the process's address space in bytes.
std::size_t AddressSpaceInUse() {
    // The first number in statm is the total mapped size in pages. If the file cannot be read, the
    // result is 0.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(WaveImageDeathTest, NoMemoryLeavesNoImageAndTheFlags) {
    if (!LimitsAddressSpace) {
        GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the death test's child process, so the limit does not touch the other tests. The
    // exit code carries the result back: 10 for a failed first build, 11 for a wrong state after
    // the second, 0 for success. _Exit skips the destructors and exit handlers that would
    // otherwise run.
    const auto build = [] {
        TToneGenProbe tg;
        if (tg.CreateWaveform(tgFalse) != tgTrue) {
            std::_Exit(10);
        }
        tg.SetDuration(32767);
        tg.SetStereo(tgTrue);
        tg.SetFlags(5, tgFalse, 3);
        // Room for what is mapped now and a little more, not for 12 MB of samples.
        const rlim_t limit = AddressSpaceInUse() + (4u << 20);
        // Soft and hard limit get the same value. The 4 MB of room (4u << 20) is well short of the
        // 12582528 data bytes that the 32767 ms stereo build needs.
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_AS, &cap);
        // Running out of memory comes back as tgFalse, unlike a failing partial, which throws.
        const TTGBool built = tg.CreateWaveform(tgFalse);
        const bool ok = built == tgFalse && tg.GetDataBuffer() == nullptr && tg.FDataSize == 0 &&
                        tg.FWaveChanged == 5 && tg.FADSRWaveStale == tgFalse &&
                        tg.FPlainWaveStale == 3;
        std::_Exit(ok ? 0 : 11);
    };
    EXPECT_EXIT(build(), testing::ExitedWithCode(0), "");
}

} // namespace
