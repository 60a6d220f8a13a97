/*
 * A test fixture whose Run is Start followed by Finish: Start spawns the child with its output
 * going to the files stdout and stderr in Folder, and Finish waits for it and reads them back.
 * SetUp makes Folder before each test and TearDown deletes it. Both file names are fixed and the
 * files are cut to nothing at each Start, so finish one child before starting the next.
 */
#pragma once
// Runs a built program as a separate process in a fresh folder of its own, and collects what it
// printed and how it ended.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

inline std::string ReadText(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

struct Outcome {
    int Status = -1; // exit code, or -1 when the program did not exit normally
    std::string Out;
    std::string Err;
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string Pattern =
            (std::filesystem::temp_directory_path() / "qmv-program-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so Pattern holds the real folder name only
        // after this call.
        ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
        Folder = Pattern;
    }
    void TearDown() override {
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }

    std::string In(const std::string& Name) const { return (Folder / Name).string(); }

    // Starts Program (searched on PATH unless it has a slash) with its output in two files.
    pid_t Start(const std::string& Program, const std::vector<std::string>& Args) {
        std::vector<char*> Argv;
        std::vector<std::string> Words{Program};
        Words.insert(Words.end(), Args.begin(), Args.end());
        // Argv points into the strings of Words, so Words must be complete before this loop and
        // outlive the spawn.
        for (std::string& Word : Words) {
            Argv.push_back(Word.data());
        }
        Argv.push_back(nullptr);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 1, In("stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&Actions, 2, In("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t Child = -1;
        // posix_spawnp returns an error number; the -1 given back then makes Finish skip the wait.
        const int Error =
            posix_spawnp(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
        posix_spawn_file_actions_destroy(&Actions);
        return Error == 0 ? Child : -1;
    }

    Outcome Finish(pid_t Child) {
        Outcome Result;
        int Status = 0;
        // waitpid takes -1 as "any child", hence the test for a positive Child. A child ended by a
        // signal keeps Status at -1.
        if (Child > 0 && ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status)) {
            Result.Status = WEXITSTATUS(Status);
        }
        Result.Out = ReadText(In("stdout"));
        Result.Err = ReadText(In("stderr"));
        return Result;
    }

    Outcome Run(const std::string& Program, const std::vector<std::string>& Args) {
        return Finish(Start(Program, Args));
    }

    static bool Available(const std::string& Program) {
        const std::string Probe = "command -v " + Program + " >/dev/null 2>&1";
        return std::system(Probe.c_str()) == 0;
    }

    std::filesystem::path Folder;
};
