// Saving when the file system says no: a read-only file, a folder that is not there, a full file
// system, a file size limit that stops the write part way, and /dev/full. Each save, by the INI
// object and by the editor's song save, raises "Unable to write to <path>" and leaves the file
// byte for byte as it was, with its permissions, and no temporary file beside it.
#include "FaultSupport.h"
#include "SaveFaults.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace faults;

struct Fault {
    const char* Name;
    // Sets the fault up inside the child; returns the path to save to, or sets skip.
    std::string (*Arrange)(const std::string& folder, std::string& skip);
    bool Device; // the target is a device, whose "contents" cannot be compared
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.Name;
}

std::string InPlace(const std::string& folder) {
    const std::string target = folder + "/song.snd";
    WriteFile(target, OldSongFile());
    return target;
}

std::string ReadOnlyFile(const std::string& folder, std::string& skip) {
    const std::string target = InPlace(folder);
    chmod(target.c_str(), 0444);
    // The folder stays writable: only the file's own permission may stop the save.
    chmod(folder.c_str(), 0777);
    if (!DropRootInChild() || access(folder.c_str(), W_OK | X_OK) != 0) {
        skip = "cannot run unprivileged in " + folder;
    }
    return target;
}

std::string MissingFolder(const std::string& folder, std::string&) {
    return folder + "/no-such-folder/song.snd";
}

std::string FullFileSystem(const std::string& folder, std::string& skip) {
    const std::string small = folder + "/small";
    mkdir(small.c_str(), 0700);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        skip = "cannot mount a small tmpfs here (needs CAP_SYS_ADMIN)";
        return {};
    }
    const std::string target = InPlace(small);
    const int filler = open((small + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);
    return target;
}

std::string FileSizeLimit(const std::string& folder, std::string&) {
    const std::string target = InPlace(folder);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{600, 600};
    setrlimit(RLIMIT_FSIZE, &limit);
    return target;
}

std::string DevFull(const std::string&, std::string& skip) {
    // Unprivileged, a save can never put a file of its own into /dev or replace the device.
    if (!DropRootInChild()) {
        skip = "cannot run unprivileged";
    }
    return "/dev/full";
}

const Fault Faults[] = {
    {"ReadOnlyFile", ReadOnlyFile, false},
    {"MissingFolder", MissingFolder, false},
    {"FullFileSystem", FullFileSystem, false},
    {"FileSizeLimit", FileSizeLimit, false},
    {"DevFull", DevFull, true},
};

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

int ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// The child's findings, one "name=value" line each.
std::string Attempt(const Fault& fault, const SaveWay& way, const std::string& folder) {
    std::string skip;
    const std::string target = fault.Arrange(folder, skip);
    if (!skip.empty()) {
        return "skip=" + skip + "\n";
    }
    const std::set<std::string> before = ListFolder(FolderOf(target));
    const std::optional<std::string> old = fault.Device ? std::nullopt : ReadFile(target);
    const int mode = ModeOf(target);
    std::string outcome = "written";
    try {
        way.Save(target);
    } catch (const platform::Exception& error) {
        outcome = std::string("raised:") + error.what();
    }
    std::string added;
    for (const std::string& name : ListFolder(FolderOf(target))) {
        if (before.count(name) == 0) {
            added += name + " ";
        }
    }
    const bool unchanged = fault.Device || ReadFile(target) == old;
    return "target=" + target + "\noutcome=" + outcome +
           "\nunchanged=" + (unchanged ? "yes" : "no") + "\nmode=" + std::to_string(mode) + "->" +
           std::to_string(ModeOf(target)) + "\nadded=" + added + "\n";
}

std::map<std::string, std::string> Fields(const std::string& report) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return fields;
}

class SaveFaultTest : public ::testing::TestWithParam<std::tuple<Fault, const SaveWay*>> {};

TEST_P(SaveFaultTest, RaisesAndLeavesTheFileAsItWas) {
    const auto& [fault, way] = GetParam();
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    ChildLimits limits;
    limits.Time = std::chrono::seconds(45);
    const ChildOutcome child =
        RunInChild([&, f = fault, w = way] { return Attempt(f, *w, folder.Path()); }, limits);
    ASSERT_FALSE(child.OutOfTime) << "the save did not end within 45 s";
    ASSERT_FALSE(child.OutOfMemory) << "the save grew past " << limits.MaxResidentMb << " MB";
    ASSERT_TRUE(child.Exited && child.ExitCode == 0)
        << "exit " << child.ExitCode << ", signal " << child.Signal << ": " << child.Report;
    std::map<std::string, std::string> found = Fields(child.Report);
    if (found.count("skip") != 0) {
        GTEST_SKIP() << found["skip"];
    }
    EXPECT_EQ(found["outcome"], "raised:Unable to write to " + found["target"]);
    EXPECT_EQ(found["unchanged"], "yes");
    const std::string mode = found["mode"];
    EXPECT_EQ(mode.substr(0, mode.find("->")), mode.substr(mode.find("->") + 2));
    EXPECT_EQ(found["added"], "") << "left beside the file";
    if (std::string(fault.Name) == "MissingFolder") {
        EXPECT_FALSE(ReadFile(found["target"]).has_value());
        EXPECT_EQ(ListFolder(folder.Path()), std::set<std::string>{});
    }
    // The same seen from outside the child, where its file was neither a device nor in a
    // mount of its own.
    if (!fault.Device && std::string(fault.Name) != "MissingFolder" &&
        std::string(fault.Name) != "FullFileSystem") {
        EXPECT_EQ(ReadFile(found["target"]), OldSongFile());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest,
                         ::testing::Combine(::testing::ValuesIn(Faults),
                                            ::testing::Values(&IniWrite(), &SongSave())),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).Name) + "_" +
                                    std::get<1>(test.param)->Name;
                         });

} // namespace
