#pragma once
// The audio device as a state machine, driven by a thread of its own so that no caller ever
// waits on the sound server without a deadline (SDL's PulseAudio backend blocks in its own
// calls, opening and closing included, for as long as the server does not answer).
//
//   closed ──open──▶ open (playing or idle) ──about a second with nothing to play──▶ paused
//     ▲                 │  ▲                                                          │
//     │                 │  └──────────────────────── next play ◀──────────────────────┘
//     └──── lost ◀──────┘  (device stopped or removed, or frames waiting past a stall deadline)
//
// Paused closes the device but keeps SDL's driver, so that the server's sink can go idle and
// this process wakes no more (SDL 2's own pause keeps writing silence to the server). A lost
// device is closed and SDL's silent "dummy" driver takes its place with what it was playing (the
// fallback), so that a loop or a song goes on, silently and in time; the device thread asks the
// sound server ten times a second whether it is back, and hands the sound back to it. When
// no real device opens at a play, the fallback stands in too, and every later play tries the real
// drivers again, at most once a second. With nothing to play, the fallback closes; while the output
// has no sound, the device thread still asks the server each second, so that the notice of it
// goes when the server (or a sink of it) comes back.
//
// A PulseAudio server (or one speaking its protocol) is played to through the output's own stream
// (PulseOutput.h), never through SDL's PulseAudio driver, which crashes on a server with no sink;
// SDL's other drivers play where there is no such server.

#include "DeviceVolume.h"
#include "PlayLedger.h"
#include "PulseOutput.h"
#include "Sound.h"
#include "SoundFeed.h"
#include "SoundOutput.h"
#include "StallClock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

class OutputDevice {
  public:
    using Clock = std::chrono::steady_clock;

    // The process's one device; it lives as long as the process.
    static OutputDevice& Get();

    // Guards the playing side of the feed, the state and what SoundOutput keeps beside it.
    std::mutex& Mutex() { return FMutex; }

    // With the lock held: makes sure that a device (real or the fallback) plays what the feed is
    // given, having it opened or reopened on the device thread if needed, and waiting until
    // deadline at most (not at all while the device thread has been stuck in the server for
    // longer). False when there is no device in time, or once the process has begun to exit.
    bool Acquire(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);
    // With the lock held: the feed was just given something to play.
    void Touch();
    // With the lock held: lets what has been played be heard, closes the device and shuts SDL's
    // audio down, waiting until deadline at most. A fresh clock and history start at the next
    // open; forGood refuses every later open (the process is exiting).
    void Close(std::unique_lock<std::mutex>& lock, Clock::time_point deadline, bool forGood);

    // The number of the sound the output holds, 0 when none; written with the lock held, and set
    // to 0 whenever the device closes.
    std::atomic<std::uint64_t> Current{0};

    // What the plays (SoundOutput.cpp) keep beside the feed.
    struct Plays {
        // The number given to the latest play; written with the lock held, read by any thread.
        std::atomic<std::uint64_t> LastSerial{0};
        // A play with no device in time keeps its timing: it is current until its length has
        // passed. Written with the lock held, read by any thread.
        std::atomic<std::uint64_t> SilentSerial{0};
        std::atomic<std::int64_t> SilentEndNs{0};
        // When the synchronous play of the current sound gives up waiting (Sound::letGoNs);
        // written with the lock held, read by any thread.
        std::atomic<std::int64_t> LetGoNs{std::numeric_limits<std::int64_t>::max()};
        // The stream being fed, if it is the current sound, and the device generation it was
        // posted to; the lock. The sound itself is the feed's; the feeding side frees it only
        // when the callback has retired it, so it is alive while this points at it.
        Sound* Stream = nullptr;
        std::uint64_t StreamGeneration = 0;
    };
    Plays& PlayState() { return FPlays; }
    // The device volume; any thread, and the callback for every buffer.
    DeviceVolume& Volume() { return FVolume; }

    SoundFeed& Feed() { return FFeed; }
    PlayLedger& Ledger() { return FLedger; }
    // Counts the device's closes, so that a sound held beside the feed can tell it was dropped.
    std::uint64_t Generation() const { return FGeneration; }
    bool Exiting() const { return FExiting; }

    struct Description {
        bool Open = false;
        bool Paused = false;
        bool Fallback = false;
        std::string Driver;
        int BufferFrames = 0;
        int AheadFrames = 0;
    };
    Description Describe() const; // with the lock held
    SoundAvailability Availability() const { return FAvailability.load(); }

  private:
    enum class State { Closed, Open, Paused };

    OutputDevice() = default;
    void Run();
    void Open(std::unique_lock<std::mutex>& lock);
    void Watch(std::unique_lock<std::mutex>& lock);
    void Shut(std::unique_lock<std::mutex>& lock, bool drain, bool quitDriver);
    void FallBack(std::unique_lock<std::mutex>& lock);
    void ProbeServer(std::unique_lock<std::mutex>& lock);
    void Began(Clock::time_point now);
    bool RetryDue() const;
    static void Callback(void* self, std::uint8_t* stream, int length); // SDL calls it (cdecl)
    static void PulseCallback(void* self, std::int16_t* out, std::size_t frames);

    // Every member below is guarded by FMutex unless it says otherwise. The device thread
    // (Run) owns the device: it alone opens, watches and closes it, releasing the lock while it
    // is inside SDL or libpulse (FWorking); callers (any thread that plays) only ask, through
    // the flags, and wait on FDone.
    std::mutex FMutex;
    std::condition_variable FWork; // the device thread waits on it
    std::condition_variable FDone; // callers wait on it
    bool FThreadStarted = false;   // callers
    bool FOpenWanted = false;      // set by callers, cleared by the device thread
    bool FCloseWanted = false;     // set by callers, cleared by the device thread
    bool FCloseForGood = false;    // callers
    bool FExiting = false;         // callers
    bool FWorking = false;         // the device thread is inside SDL or libpulse, lock released
    Clock::time_point FWorkingSince;
    // Opens and closes done, counted apart, so that a caller waits for its own kind of request:
    // an open that ends while a close is asked for does not answer the close. The device thread.
    std::uint64_t FOpensDone = 0;
    std::uint64_t FClosesDone = 0;

    // The device, written by the device thread alone.
    State FState = State::Closed;
    std::uint32_t FDevice = 0;           // an SDL device, or 0
    std::unique_ptr<PulseOutput> FPulse; // or the output's own stream on the server
    bool FSdlUp = false;                 // SDL's audio is initialised
    bool FViaSubsystem = false;
    bool FFallback = false;
    bool FPulseWanted = false; // the output's own stream on a sound server may be tried
    bool FServerSeen = false;  // a sound server was reached at the last try
    bool FWarnedSilent = false;
    bool FExitHandlerSet = false;
    std::string FDriver;
    int FBufferFrames = 0;
    Clock::time_point FLastAttempt;
    Clock::time_point FLastProbe;     // the last time the server was asked whether it is back
    Clock::time_point FLastBusy;      // also callers (Touch)
    Clock::time_point FCloseDeadline; // callers: of the close asked for last
    StallClock FStall;                // the device thread
    std::uint64_t FGeneration = 0;
    // Any thread reads it without the lock.
    std::atomic<SoundAvailability> FAvailability{SoundAvailability::Untried};

    // Lock-free between the playing side (with the lock held) and the callback; see their headers.
    SoundFeed FFeed;
    PlayLedger FLedger;
    DeviceVolume FVolume;
    Plays FPlays;
};

} // namespace platform
