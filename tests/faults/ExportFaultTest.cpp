// ExportFile where the file cannot be written whole: it returns false and raises nothing.
#include "FaultSupport.h"

#include "Tonegen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace faults;

struct ExportFault {
    const char* Name;
    // Sets the fault up in the child; returns the file to export to, or sets skip.
    std::string (*Arrange)(const std::string& folder, std::string& skip);
};

// GoogleTest finds this overload by argument type and shows the case's name in messages instead of
// the struct's raw bytes.
void PrintTo(const ExportFault& fault, std::ostream* out) {
    *out << fault.Name;
}

// The cases fail at different stages: /dev/full opens but refuses the data with "no space left",
// the missing folder and the read-only file refuse the open, and the size limit cuts a write
// short.
const ExportFault ExportFaults[] = {
    {"DevFull", [](const std::string&, std::string&) { return std::string("/dev/full"); }},
    {"MissingFolder",
     [](const std::string& folder, std::string&) { return folder + "/missing/tone.wav"; }},
    {"ReadOnlyFile",
     [](const std::string& folder, std::string& skip) {
         const std::string target = folder + "/tone.wav";
         WriteFile(target, "old");
         chmod(target.c_str(), 0444);
         // Root ignores mode 0444, so the privilege is dropped, but only after the file has been
         // created and its mode set.
         if (!DropRootInChild()) {
             skip = "cannot run unprivileged";
         }
         return target;
     }},
    {"FileSizeLimit",
     [](const std::string& folder, std::string&) {
         // By default this signal kills a process that writes past its limit; ignored, the write
         // fails with an error that ExportFile can report.
         std::signal(SIGXFSZ, SIG_IGN);
         // Both the soft and the hard limit are 4096 bytes, roughly a fifth of the exported image.
         // The limit applies to files and not to pipes, so the child's report still gets through.
         const rlimit limit{4096, 4096};
         setrlimit(RLIMIT_FSIZE, &limit);
         return folder + "/tone.wav";
     }},
};

class ExportFaultTest : public ::testing::TestWithParam<ExportFault> {};

TEST_P(ExportFaultTest, ReturnsFalse) {
    const ExportFault& fault = GetParam();
    TempFolder folder;
    // The read-only case continues as another user, who must be able to enter the folder;
    // otherwise the folder's mode would cause the failure, not the file's.
    chmod(folder.Path().c_str(), 0777);
    const ChildOutcome child = RunInChild([&] {
        std::string skip;
        const std::string target = fault.Arrange(folder.Path(), skip);
        if (!skip.empty()) {
            return "skip: " + skip;
        }
        TToneGen gen(nullptr);
        gen.SetDuration(100); // 19 276 bytes, beyond the size limit
        gen.Prepare();
        // Without an image the export could return false for the wrong reason, so this case gets
        // its own report, which fails the final comparison.
        if (gen.GetDataBuffer() == nullptr) {
            return std::string("no image");
        }
        return std::string(gen.ExportFile(target) ? "true" : "false");
    });
    ASSERT_TRUE(child.Exited && child.ExitCode == 0)
        << "exit " << child.ExitCode << ", signal " << child.Signal << ": " << child.Report;
    if (child.Report.starts_with("skip: ")) {
        // A skip has to be raised in the parent, so the child sends it as text; substr(6) removes
        // the six characters of "skip: ".
        GTEST_SKIP() << child.Report.substr(6);
    }
    EXPECT_EQ(child.Report, "false");
}

INSTANTIATE_TEST_SUITE_P(Faults, ExportFaultTest, ::testing::ValuesIn(ExportFaults),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace
