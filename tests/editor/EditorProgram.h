#pragma once
// The real editor program started as a process of its own, for the tests that end it with a
// signal or read what it prints and how it exits.

#include <spawn.h>

#include <string>
#include <vector>

extern char** environ;

// Starts the built editor with args and the test's environment; files (may be null) says where
// its output goes. The process id, or -1 when it could not be started.
inline pid_t SpawnEditor(const std::vector<std::string>& args,
                         const posix_spawn_file_actions_t* files = nullptr) {
    std::vector<std::string> words{QMV_EDITOR_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, QMV_EDITOR_PATH, files, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}
