// qmv-tone and qmv-render, run as separate programs, writing over files the user set up: a
// symbolic link keeps pointing at its target, which gets the new bytes, and a file keeps its
// mode. What each writes to a fresh file is the measure of the bytes.

#include "ProgramTest.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

struct ProgramCase {
    const char* Name;
    const char* Program;
    std::vector<std::string> Args; // "OUT" stands for the file to write
};

// Where the output goes: name is what the program is told, target the file that must get the
// bytes, links the links that must stay as they are.
struct TargetCase {
    const char* Name;
    std::string Path;
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Links; // link, what it points at
    bool Exists;                                            // the target is there before
    mode_t Mode;                                            // the target's, before and after
};

class OutputFile : public ProgramTest {
  protected:
    std::vector<std::string> Args(const ProgramCase& c, const std::string& out) {
        std::vector<std::string> args;
        for (const std::string& arg : c.Args) {
            args.push_back(arg == "OUT" ? out : arg == "SONG" ? In("tune.snd") : arg);
        }
        return args;
    }
};

} // namespace

TEST_F(OutputFile, WritingOverALinkOrAProtectedFileKeepsTheLinkAndTheMode) {
    std::ofstream(In("tune.snd"), std::ios::binary)
        << "[Patterns]\r\npattern_0=\"512,1,5,255\"\r\npattern_1=\"512,41,255\"\r\n"
           "pattern_2=\"512,255\"\r\npattern_3=\"512,255\"\r\n";
    const ProgramCase programs[] = {
        {"qmv-tone", QMV_TONE_PATH, {"--frequency", "523", "-o", "OUT"}},
        {"qmv-render", QMV_RENDER_PATH, {"--channels", "2", "-o", "OUT", "SONG"}},
    };
    const TargetCase targets[] = {
        {"a file of mode 0600", "private.wav", "private.wav", {}, true, 0600},
        {"a link to a file of mode 0600",
         "link.wav",
         "kept/real.wav",
         {{"link.wav", "kept/real.wav"}},
         true,
         0600},
        {"a chain of links, the last one relative to its folder",
         "chain.wav",
         "kept/deep.wav",
         {{"chain.wav", "kept/step.wav"}, {"kept/step.wav", "deep.wav"}},
         true,
         0640},
        {"a link to a file not there yet",
         "dangling.wav",
         "kept/new.wav",
         {{"dangling.wav", "kept/new.wav"}},
         false,
         0644},
    };
    fs::create_directory(In("kept"));
    const mode_t previousMask = ::umask(022);
    for (const ProgramCase& p : programs) {
        const Outcome fresh = Run(p.Program, Args(p, In("fresh.wav")));
        ASSERT_EQ(fresh.Status, 0) << p.Name << ": " << fresh.Err;
        const std::string expected = ReadText(In("fresh.wav"));
        ASSERT_GT(expected.size(), 44u) << p.Name;

        for (const TargetCase& t : targets) {
            const std::string what = std::string(p.Name) + " over " + t.Name;
            for (const auto& [link, pointsAt] : t.Links) {
                fs::remove(In(link));
                fs::create_symlink(pointsAt, In(link));
            }
            fs::remove(In(t.Target));
            if (t.Exists) {
                std::ofstream(In(t.Target), std::ios::binary) << "old bytes";
                ASSERT_EQ(::chmod(In(t.Target).c_str(), t.Mode), 0) << what;
            }

            const Outcome written = Run(p.Program, Args(p, In(t.Path)));
            ASSERT_EQ(written.Status, 0) << what << ": " << written.Err;
            EXPECT_EQ(ReadText(In(t.Target)), expected) << what;
            EXPECT_EQ(ModeOf(In(t.Target)), t.Mode) << what;
            for (const auto& [link, pointsAt] : t.Links) {
                ASSERT_TRUE(fs::is_symlink(In(link))) << what << ": " << link;
                EXPECT_EQ(fs::read_symlink(In(link)), pointsAt) << what << ": " << link;
            }
            for (const fs::path& folder : {FFolder, FFolder / "kept"}) {
                for (const auto& entry : fs::directory_iterator(folder)) {
                    EXPECT_NE(entry.path().filename().string().front(), '.')
                        << what << ": " << entry.path() << " left behind";
                }
            }
        }
    }
    ::umask(previousMask);
}
