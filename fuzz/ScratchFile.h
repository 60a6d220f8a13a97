#pragma once
// One file per fuzzing process in $TMPDIR (run-all points it at a scratch folder), rewritten on
// every input and removed when the process ends.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

class ScratchFile {
  public:
    explicit ScratchFile(const char* stem) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + stem + "-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        close(fd);
        FPath = pattern;
    }
    ~ScratchFile() { unlink(FPath.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return FPath; }

    void Write(std::string_view bytes) const {
        std::FILE* file = std::fopen(FPath.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0) {
            std::perror(FPath.c_str());
            std::abort();
        }
    }

    std::string Read() const {
        std::string bytes;
        std::FILE* file = std::fopen(FPath.c_str(), "rb");
        if (file == nullptr) {
            std::perror(FPath.c_str());
            std::abort();
        }
        char chunk[8192];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            bytes.append(chunk, got);
        }
        std::fclose(file);
        return bytes;
    }

  private:
    std::string FPath;
};

// What an exception's what() shows of message: the text up to its first NUL byte. That a message
// cut there no longer has its form is held by the fault tests, so that fuzzing looks past it.
inline std::string Shown(const std::string& message) {
    return message.substr(0, message.find('\0'));
}

// Ends the run with a message that libFuzzer saves beside the input that caused it.
[[noreturn]] inline void InvariantBroken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
