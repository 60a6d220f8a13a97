/*
 * Checks what a bounded file read gives for ordinary files, links, special files, missing paths
 * and unreadable files. Each read goes through one helper that turns bytes, absence or refusal
 * into a single string, so a table can compare them all alike. The first test builds its files in
 * a temporary folder, then times each read as well as comparing its result. The others pin the
 * wording of the size message and of a permission failure.
 */
#include "RegularFile.h"
#include "FileBytes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::EFileRefused;
using platform::ReadRegularFile;
using platform::TLinkRule;
using testfiles::WriteBytes;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t Limit = 1000;

// What a read of path gives: its bytes, "missing", or the refusal's message.
std::string Outcome(const std::string& path, TLinkRule links = TLinkRule::Follow) {
    // Only EFileRefused becomes text; an exception of another type escapes and fails the test. The
    // "bytes:" prefix keeps an empty file, which gives "bytes:", apart from a missing one.
    try {
        const std::optional<std::string> bytes = ReadRegularFile(path, Limit, links);
        return bytes ? "bytes:" + *bytes : "missing";
    } catch (const EFileRefused& refused) {
        return refused.what();
    }
}

} // namespace

TEST(RegularFileTest, EveryDoorButARegularFileIsRefusedAtOnce) {
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string at = folder.Path();
    WriteBytes(at + "/song.snd", "[Patterns]");
    // The limit is inclusive: 1000 bytes are read whole, while 1001 are refused.
    WriteBytes(at + "/limit.snd", std::string(Limit, 'x'));
    WriteBytes(at + "/over.snd", std::string(Limit + 1, 'x'));
    fs::create_directory(at + "/folder");
    // The FIFO has no writer, so a plain blocking open for reading would hang here.
    ASSERT_EQ(mkfifo((at + "/fifo").c_str(), 0600), 0);
    fs::create_symlink(at + "/song.snd", at + "/link.snd");
    fs::create_symlink(at + "/fifo", at + "/fifo-link");
    fs::create_symlink(at + "/none", at + "/dangling");
    // A socket, as a session's services leave them about.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = at + "/socket";
    // The strict comparison leaves room for a closing zero byte. copy() writes none, so it comes
    // from the zero-initialised address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string Path;
        TLinkRule Links;
        std::string Outcome;
    };
    // Limit is far less than a megabyte, yet the message says 1 MB, not 0 MB.
    const std::string over = " is larger than 1 MB";
    // The link rule decides the dangling link's result: followed, its absent target counts as
    // missing; refused, the link itself is what gets rejected. A path that goes through a regular
    // file, as song.snd/inner does, also counts as missing.
    const Case cases[] = {
        {at + "/song.snd", TLinkRule::Follow, "bytes:[Patterns]"},
        {at + "/limit.snd", TLinkRule::Follow, "bytes:" + std::string(Limit, 'x')},
        {at + "/over.snd", TLinkRule::Follow, at + "/over.snd" + over},
        {at + "/folder", TLinkRule::Follow, at + "/folder is not a regular file"},
        {at + "/fifo", TLinkRule::Follow, at + "/fifo is not a regular file"},
        {at + "/fifo-link", TLinkRule::Follow, at + "/fifo-link is not a regular file"},
        {at + "/socket", TLinkRule::Follow, at + "/socket is not a regular file"},
        {"/dev/zero", TLinkRule::Follow, "/dev/zero is not a regular file"},
        {"/dev/null", TLinkRule::Follow, "/dev/null is not a regular file"},
        {"/dev/urandom", TLinkRule::Follow, "/dev/urandom is not a regular file"},
        {at + "/link.snd", TLinkRule::Follow, "bytes:[Patterns]"},
        {at + "/link.snd", TLinkRule::Refuse, at + "/link.snd is not a regular file"},
        {at + "/dangling", TLinkRule::Follow, "missing"},
        {at + "/dangling", TLinkRule::Refuse, at + "/dangling is not a regular file"},
        {at + "/none", TLinkRule::Follow, "missing"},
        {at + "/song.snd/inner", TLinkRule::Follow, "missing"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Outcome(c.Path, c.Links), c.Outcome) << c.Path;
        // Nothing waits: not for a writer of the FIFO, not for the end of a device.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.Path;
    }
    close(listener);
}

TEST(RegularFileTest, SaysTheLimitInWholeMegabytes) {
    EXPECT_EQ(platform::LargerThanText("a.mid", 64u << 20), "a.mid is larger than 64 MB");
    EXPECT_EQ(platform::LargerThanText("a.snd", 1u << 20), "a.snd is larger than 1 MB");
}

TEST(RegularFileTest, AFileThatCannotBeReadSaysWhy) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    TempFolder folder;
    const std::string path = folder.Path() + "/locked.snd";
    WriteBytes(path, "x");
    // Mode 0 takes read permission even from the owner, so the file exists but opening it fails
    // with EACCES.
    chmod(path.c_str(), 0);
    EXPECT_EQ(Outcome(path), "cannot read '" + path + "': Permission denied");
}
