// Whole images compared byte for byte with stored WAV files, so that any change to what a build
// produces shows up. Run with QMV_REGENERATE_GOLDEN=1 to write the files anew on purpose (and
// check the difference before keeping them).

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "ToneGenProbe.h"

namespace {

// Builds whole WAV images from fixed settings and compares them with stored files. Each case sets
// up its own TToneGenProbe, builds the image with CreateWaveform and copies it out of the data
// buffer; GoldenPath then turns the case name into a file below QMV_SOURCE_DIR, or below a
// directory fixed at build time if that variable is not set. In regenerate mode the copy is
// written to that path instead of being compared.
std::string GoldenPath(const std::string& name) {
    const char* root = std::getenv("QMV_SOURCE_DIR");
    const std::string base = root != nullptr ? root : QMV_DEFAULT_SOURCE_DIR;
    return base + "/tests/tonegen/golden/" + name + ".wav.golden";
}

// SetUp receives a new generator and changes just the settings that matter to the case, so the
// rest of the image depends on the defaults.
struct GoldenCase {
    const char* Name;
    TTGBool Adsr;
    std::function<void(TToneGen&)> SetUp;
};

const GoldenCase GoldenCases[] = {
    {"default-enveloped", tgTrue, [](TToneGen&) {}},
    {"mix-16bit-loq-stereo", tgFalse,
     [](TToneGen& tg) {
         tg.SetQuality(tgLoQ);
         tg.SetStereo(tgTrue);
         // 25 ms at 44100 Hz is 1102.5 frames, so this stereo image ends inside a frame.
         tg.SetDuration(25);
         tg.SetFrequency(300);
         tg.SetWaveform(tgSquare);
         tg.SetAMParameter(tgAMLevel1, 0.5f, 10, tgSine);
         tg.SetAMParameter(tgAMLevel2, 1.0f, 15, tgTriangle);
         tg.SetAMParameter(tgAMLevel3, 1.5f, 20, tgSawtooth);
         tg.SetAMParameter(tgAMLevel4, 2.0f, 5, tgNoise);
         tg.SetAMParameter(tgAMLevel6, 3.0f, 12, tgSquare);
     }},
    {"mix-8bit-hiq-enveloped", tgTrue,
     [](TToneGen& tg) {
         tg.SetResolution(tg8Bit);
         tg.SetDuration(30);
         tg.SetFrequency(1000);
         tg.SetWaveform(tgTriangle);
         tg.SetAMMultiplier(tgFalse);
         // The levels add up to 150, the range in which they are scaled, here to 40, 40 and 20,
         // and the main tone is silent.
         tg.SetAMParameter(tgAMLevel1, 2500.0f, 60, tgSawtooth);
         tg.SetAMParameter(tgAMLevel2, 333.3f, 60, tgNoise);
         tg.SetAMParameter(tgAMLevel8, 7000.0f, 30, tgSine);
         tg.SetAttack(30);
         tg.SetHold(0);
         tg.SetDecay(40);
         tg.SetSustain(20);
         tg.SetRelease(0);
     }},
};

TEST(WaveImageGolden, ImagesMatchTheStoredFiles) {
    // Tests for presence alone, so even a value of 0 turns regeneration on.
    const bool regenerate = std::getenv("QMV_REGENERATE_GOLDEN") != nullptr;
    for (const GoldenCase& c : GoldenCases) {
        TToneGenProbe tg;
        c.SetUp(tg);
        ASSERT_EQ(tg.CreateWaveform(c.Adsr), tgTrue) << c.Name;
        const std::vector<std::uint8_t> image(tg.GetDataBuffer(),
                                              tg.GetDataBuffer() + tg.GetDataSize());
        const std::string path = GoldenPath(c.Name);
        if (regenerate) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(image.data()),
                      static_cast<std::streamsize>(image.size()));
            ASSERT_TRUE(out.good()) << "cannot write " << path;
            // A file just written is not read back, so a regenerating run says nothing about the
            // old contents.
            continue;
        }
        // Binary mode keeps the bytes as stored; text mode may translate line ends on Windows.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << "missing " << path;
        const std::vector<std::uint8_t> golden{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
        // Equal sizes are required first, as the loop indexes both by the image's length.
        ASSERT_EQ(image.size(), golden.size()) << c.Name;
        for (std::size_t i = 0; i < image.size(); ++i) {
            ASSERT_EQ(image[i], golden[i]) << c.Name << ", first difference at byte " << i;
        }
    }
}

} // namespace
