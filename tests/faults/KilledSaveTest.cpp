// A process killed while it saves, round after round: afterwards the file is always one whole
// state that a save could leave (never torn, never a mix of two saves), and each kill leaves at
// most the one temporary file of the write it interrupted. Half the kills land at random moments;
// a quarter land as soon as a temporary file appears, so that some kills surely interrupt a write
// even where writing a file and syncing it take almost no time; a quarter land as soon as a write
// has been renamed into place, so that some kills surely follow a whole write even where one
// takes longer than any random delay (a busy machine, a slow disk).
#include "FaultSupport.h"

#include "IniFile.h"
#include "SongFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace faults;

constexpr int Rounds = 150;

struct RoundsSeen {
    std::map<std::string, int> States; // how often each whole state was found
    int Torn = 0;
    int WithStray = 0;
    int MaxNewStrays = 0;
    // Rounds meant to kill inside or after a write whose child began or finished none within the
    // wait (a machine too busy to run it): killed all the same, the file must still be whole.
    int WritesNotBegun = 0;
};

// True once the event `watch` watches for has happened in its folder; false after five seconds
// without one.
bool WaitForEvent(int watch) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 5000) != 1) {
        return false;
    }
    alignas(inotify_event) char events[4096];
    return read(watch, events, sizeof events) > 0;
}

// Kills a child running `saveForever`, Rounds times, and classifies the file after each kill with
// `stateName` (empty for a file no save could leave).
RoundsSeen KillRounds(const std::string& folder, const std::string& target,
                      const std::function<void()>& saveForever,
                      const std::function<std::string(const std::string&)>& stateName) {
    const unsigned seed = std::random_device{}();
    std::cout << "kill rounds: seed " << seed << "\n";
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    RoundsSeen seen;
    for (int round = 0; round < Rounds; ++round) {
        // A temporary file created: a write has begun; one moved into place: a write is whole.
        const std::uint32_t event = round % 4 == 1 ? IN_CREATE : round % 4 == 3 ? IN_MOVED_TO : 0;
        const bool onEvent = event != 0;
        const int watch = onEvent ? inotify_init1(IN_CLOEXEC) : -1;
        if (onEvent && (watch < 0 || inotify_add_watch(watch, folder.c_str(), event) < 0)) {
            ADD_FAILURE() << "cannot watch " << folder;
            return seen;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            saveForever();
            _exit(0);
        }
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return seen;
        }
        if (onEvent) {
            seen.WritesNotBegun += WaitForEvent(watch) ? 0 : 1;
            close(watch);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        const std::optional<std::string> contents = ReadFile(target);
        const std::string state = contents ? stateName(*contents) : std::string();
        if (state.empty()) {
            ++seen.Torn;
            ADD_FAILURE() << "round " << round << ": the file is torn ("
                          << (contents ? contents->size() : 0) << " bytes)";
        } else {
            ++seen.States[state];
        }
        std::set<std::string> strays = ListFolder(folder);
        strays.erase(target.substr(folder.size() + 1));
        seen.WithStray += strays.empty() ? 0 : 1;
        seen.MaxNewStrays = std::max(seen.MaxNewStrays, static_cast<int>(strays.size()));
        EXPECT_LE(strays.size(), 1u) << "round " << round;
        // What an interrupted write leaves is the user's to clear; clearing it here keeps each
        // round's count its own.
        for (const std::string& name : strays) {
            std::remove((folder + "/" + name).c_str());
        }
    }
    std::cout << "kill rounds: " << Rounds << " rounds,";
    for (const auto& [name, count] : seen.States) {
        std::cout << " " << name << " " << count << ",";
    }
    std::cout << " torn " << seen.Torn << ", a temporary file left after " << seen.WithStray
              << " kills, no write begun in " << seen.WritesNotBegun << " rounds\n";
    // Most rounds meant to land inside a write must have had one to land in.
    EXPECT_LT(seen.WritesNotBegun, Rounds / 8);
    return seen;
}

TEST(KilledSave, IniValueIsOldOrNewAndNeverTorn) {
    TempFolder folder;
    const std::string target = folder / "big.ini";
    // Values as large as the largest INI file read allows, so that each write takes a while.
    const std::string a(platform::MaxIniFileBytes / 2, 'a');
    const std::string b(platform::MaxIniFileBytes / 2, 'b');
    platform::TIniFile ini(target);
    ASSERT_TRUE(WriteFile(target, "[Other]\r\nkeep=1\r\n"));
    ini.WriteString("Big", "value", b);
    const std::string stateB = *ReadFile(target);
    ini.WriteString("Big", "value", a);
    const std::string stateA = *ReadFile(target);

    const RoundsSeen seen = KillRounds(
        folder.Path(), target,
        [&] {
            platform::TIniFile writer(target);
            for (;;) {
                writer.WriteString("Big", "value", b);
                writer.WriteString("Big", "value", a);
            }
        },
        [&](const std::string& contents) {
            return contents == stateA ? "old" : contents == stateB ? "new" : "";
        });
    EXPECT_EQ(seen.Torn, 0);
    // The kills must land both inside writes and after whole ones for the rounds to mean
    // anything. A kill on a new temporary file misses the write only when the write has finished
    // before this process woke; a kill on the first rename finds the new value unless the next
    // whole write of a megabyte has also finished by then: neither can happen in every round.
    EXPECT_GT(seen.WithStray, 0);
    EXPECT_GT(seen.States.count("new"), 0u);
}

TSongPatterns Song(std::uint8_t note) {
    TSongPatterns song{};
    for (auto& track : song) {
        track.fill(note);
    }
    return song;
}

// The file whose key t holds the track of song b when bit t of fromB is set, else that of a.
std::string SongState(const TSongPatterns& a, const TSongPatterns& b, unsigned fromB) {
    std::string file = "[Patterns]\r\n";
    for (int t = 0; t < TrackCount; ++t) {
        const TSongPatterns& song = (fromB >> t & 1) != 0 ? b : a;
        std::string value = "\"512";
        for (int i = 0; i < SongLength; ++i) {
            value += "," +
                     std::to_string(song[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)]);
        }
        file += "pattern_" + std::to_string(t) + "=" + value + "\"\r\n";
    }
    return file;
}

// A save replaces the file once with all four keys, so whatever moment a kill lands at, the file
// holds one whole song: every key from the same save, never a mix of tracks from two songs.
TEST(KilledSave, SongIsWholeFromOneSaveOrTheOther) {
    TempFolder folder;
    const std::string target = folder / "song.snd";
    const TSongPatterns a = Song(1);
    const TSongPatterns b = Song(41);
    std::set<std::string> mixes;
    for (unsigned fromB = 1; fromB + 1 < 1u << TrackCount; ++fromB) {
        mixes.insert(SongState(a, b, fromB));
    }
    const std::string songA = SongState(a, b, 0);
    const std::string songB = SongState(a, b, (1u << TrackCount) - 1);
    ASSERT_TRUE(WriteFile(target, songA));

    const RoundsSeen seen = KillRounds(
        folder.Path(), target,
        [&] {
            platform::TIniFile writer(target);
            for (;;) {
                SaveSong(writer, b, "512");
                SaveSong(writer, a, "512");
            }
        },
        [&](const std::string& contents) {
            if (mixes.count(contents) != 0) {
                ADD_FAILURE() << "the file mixes the tracks of two songs";
            }
            return contents == songA ? "song a" : contents == songB ? "song b" : "";
        });
    // How many kills interrupted a save is printed, not asserted: a song is small enough that on
    // a busy machine with files in memory nearly every kill can land between two saves.
    EXPECT_EQ(seen.Torn, 0);
}

} // namespace
