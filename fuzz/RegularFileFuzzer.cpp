// The door every outside file comes in by (platform/RegularFile.h), and the INI reader behind
// it, on a path that the input makes into anything a user could name: a regular file of any
// bytes and size around the limit, a folder, a FIFO, a link to any of them or to nothing, a
// chain of links, /dev/zero. A regular file within the limit reads back byte for byte, through a
// link only when links are followed; everything else is refused with its message, at once
// (libFuzzer's -timeout catches a read that blocks), and the INI reader refuses exactly what the
// door refuses.
#include "Exceptions.h"
#include "IniFile.h"
#include "RegularFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Kind { Regular, Folder, Fifo, Zero, Nothing };

// A folder of this process's own under $TMPDIR, emptied for every input, removed at the end.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        FPath =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fuzz-regular-XXXXXX";
        if (mkdtemp(FPath.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return FPath; }

  private:
    std::string FPath;
};

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// What ReadRegularFile gives: the bytes, or nothing for a missing file, or the message.
struct Outcome {
    std::optional<std::string> Bytes;
    std::string Refusal;
};

Outcome Read(const std::string& path, std::size_t limit, platform::TLinkRule links) {
    try {
        return {platform::ReadRegularFile(path, limit, links), {}};
    } catch (const platform::EFileRefused& refused) {
        return {std::nullopt, refused.what()};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    static const ScratchFolder scratch;
    const std::string& folder = scratch.Path();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        fs::remove_all(entry.path());
    }
    const auto kind = static_cast<Kind>(input.ConsumeIntegralInRange<int>(0, 4));
    const int hops = input.ConsumeIntegralInRange<int>(0, 3);
    const std::size_t limit = input.ConsumeIntegralInRange<std::size_t>(0, 4096);
    const bool follow = input.ConsumeBool();
    const std::string contents = input.ConsumeRemainingBytesAsString();

    std::string target = folder + "/target";
    switch (kind) {
    case Kind::Regular: {
        std::FILE* file = std::fopen(target.c_str(), "wb");
        Check(file != nullptr &&
                  std::fwrite(contents.data(), 1, contents.size(), file) == contents.size() &&
                  std::fclose(file) == 0,
              "cannot write the target");
        break;
    }
    case Kind::Folder:
        fs::create_directory(target);
        break;
    case Kind::Fifo:
        Check(mkfifo(target.c_str(), 0600) == 0, "cannot make the FIFO");
        break;
    case Kind::Zero:
        target = "/dev/zero";
        break;
    case Kind::Nothing:
        break;
    }
    // The path named: the target itself, or the last of a chain of links to it.
    std::string path = target;
    for (int hop = 0; hop < hops; ++hop) {
        const std::string link = folder + "/link" + std::to_string(hop);
        fs::create_symlink(path, link);
        path = link;
    }

    const platform::TLinkRule links =
        follow ? platform::TLinkRule::Follow : platform::TLinkRule::Refuse;
    const Outcome outcome = Read(path, limit, links);
    const bool linked = hops > 0;
    const std::string notRegular = path + " is not a regular file";
    if (linked && !follow) {
        Check(outcome.Refusal == notRegular, "a link read under the rule that refuses links");
    } else if (kind == Kind::Nothing) {
        Check(!outcome.Bytes && outcome.Refusal.empty(), "a missing file is not missing");
    } else if (kind != Kind::Regular) {
        Check(outcome.Refusal == notRegular, "no regular file, but not refused as such");
    } else if (contents.size() > limit) {
        Check(outcome.Refusal == platform::LargerThanText(path, limit), "over the limit");
    } else {
        Check(outcome.Bytes && *outcome.Bytes == contents, "the bytes do not read back");
    }

    // The INI reader takes the same door (with its own limit), and refuses what it refuses.
    if (follow && contents.size() <= limit) {
        bool refused = false;
        try {
            (void)platform::TIniFile(path).ReadString("Patterns", "pattern_0", "");
        } catch (const platform::EFileRefused&) {
            refused = true;
        }
        Check(refused == !outcome.Refusal.empty(), "the INI reader and the door disagree");
    }
    return 0;
}
