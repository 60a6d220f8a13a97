// The tone generator when there is no audio device at all, or the device refuses to open: every
// kind of play still returns, a synchronous one after the tone's length as if it had sounded,
// the output is SDL's silent dummy driver, and standard error carries the one-line notice.
#include "FaultSupport.h"
#include "MissingDevices.h"

#include "SoundOutputProbe.h"
#include "Tonegen.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace faults;
using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class NoDeviceTest : public ::testing::TestWithParam<MissingDevice> {};

TEST_P(NoDeviceTest, ToneGeneratorStaysUsableAndSilent) {
    const MissingDevice& device = GetParam();
    TempFolder folder;
    const std::string errors = folder / "stderr";
    const ChildOutcome child = RunInChild([&] {
        ChooseMissingDevice(device, folder.Path());
        RedirectStderr(errors);
        std::ostringstream report;
        TToneGen gen(nullptr);
        gen.SetWaveform(tgSquare);
        gen.SetDuration(150);
        gen.SetAsync(tgFalse);
        auto start = Clock::now();
        gen.Play();
        report << "sync=" << MillisecondsSince(start) << "\n";

        gen.SetAsync(tgTrue);
        gen.SetDuration(5000);
        start = Clock::now();
        gen.PlayADSR();
        gen.Stop();
        gen.SetLoop(tgTrue);
        gen.Play();
        gen.Stop();
        report << "async=" << MillisecondsSince(start) << "\n";

        gen.SetLoop(tgFalse);
        gen.SetAsync(tgFalse);
        gen.SetDuration(100);
        start = Clock::now();
        gen.Play();
        report << "again=" << MillisecondsSince(start) << "\n";
        const platform::OutputInfo info = platform::GetOutputInfo();
        report << "output=" << info.Open << info.Fallback << info.Driver << "\n";
        return report.str();
    });
    ASSERT_TRUE(child.Exited && child.ExitCode == 0)
        << "exit " << child.ExitCode << ", signal " << child.Signal << ": " << child.Report;
    std::istringstream fields(child.Report);
    long sync = -1, async = -1, again = -1;
    std::string line, output;
    while (std::getline(fields, line)) {
        const std::string value = line.substr(line.find('=') + 1);
        if (line.starts_with("sync=")) {
            sync = std::stol(value);
        }
        if (line.starts_with("async=")) {
            async = std::stol(value);
        }
        if (line.starts_with("again=")) {
            again = std::stol(value);
        }
        if (line.starts_with("output=")) {
            output = value;
        }
    }
    // Timing still behaves: a synchronous play takes its tone's length, give or take a lot.
    EXPECT_GE(sync, 130);
    EXPECT_LE(sync, 5000);
    EXPECT_LE(async, 2000) << "an asynchronous or looped play must return at once";
    EXPECT_GE(again, 80);
    EXPECT_LE(again, 5000);
    EXPECT_EQ(output, "11dummy") << "open, fallback, driver";

    const std::string said = ReadFile(errors).value_or("");
    std::string notice;
    EXPECT_EQ(CountLines(said, NoDeviceLine(), &notice), 1) << said;
    EXPECT_NE(notice.find("silent"), std::string::npos) << notice;
    EXPECT_EQ(CountLines(said, ""), 1) << said;
}

INSTANTIATE_TEST_SUITE_P(Devices, NoDeviceTest, ::testing::ValuesIn(MissingDevices),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace
