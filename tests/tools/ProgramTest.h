/*
 * Gives each test a temporary folder and runs programs as child processes. Run is Start followed
 * by Finish: Start sends the child's output to the files stdout and stderr in the folder, and
 * Finish waits for the child and reads both back. Start truncates those two files, so one child
 * has to be finished before the next is started. The child keeps the test's working directory, so
 * files in the folder are passed as full paths made by In.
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

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
    int Status = -1; // exit code, or -1 when the program did not exit normally
    std::string Out;
    std::string Err;
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the folder's real name is in pattern only after
        // the call.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qmv-program-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    std::string In(const std::string& name) const { return (FFolder / name).string(); }

    // Starts Program (searched on PATH unless it has a slash) with its output in two files.
    pid_t Start(const std::string& program, const std::vector<std::string>& args) {
        std::vector<char*> argv;
        // Owns the text that argv points into, so it is complete before the first pointer is taken
        // and lives until the spawn has returned.
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, In("stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, In("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = -1;
        const int error =
            posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return error == 0 ? child : -1;
    }

    Outcome Finish(pid_t child) {
        Outcome result;
        int status = 0;
        // A failed start hands over -1, which waitpid would take to mean any child, so it is kept
        // from the call. A child ended by a signal leaves Status at -1.
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            result.Status = WEXITSTATUS(status);
        }
        result.Out = ReadText(In("stdout"));
        result.Err = ReadText(In("stderr"));
        return result;
    }

    Outcome Run(const std::string& program, const std::vector<std::string>& args) {
        return Finish(Start(program, args));
    }

    static bool Available(const std::string& program) {
        // The name becomes part of a shell command, so it has to be a plain word such as sox.
        const std::string probe = "command -v " + program + " >/dev/null 2>&1";
        return std::system(probe.c_str()) == 0;
    }

    std::filesystem::path FFolder;
};
