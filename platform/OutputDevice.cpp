#include "OutputDevice.h"

#include "ProgramName.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

namespace {

using namespace std::chrono_literals;
using Clock = OutputDevice::Clock;

// Frames waiting this long with no buffer taken mean that the server has stopped taking sound;
// a server that takes sound in bursts (a long latency: a recorder at its default, a wireless
// headset, a sink saving power) gets several of its longest waits seen on this stream.
constexpr auto kStallFloor = 5s;
constexpr int kStallWaits = 3;
// Nothing to play for this long pauses the device.
constexpr auto kIdlePause = 1s;
// The silent fallback tries the real drivers again at a play at most this often.
constexpr auto kRetryInterval = 1s;
// How long a caller waits for a device thread that is already stuck in the server.
constexpr auto kStuckPatience = 500ms;
// How often an open device is looked at.
constexpr auto kWatchInterval = 20ms;
// What has been played is heard out before a close, while the server goes on taking it: the
// drain gives up once no buffer has been taken for this long, or when no more than the reserve
// is left of the close's own deadline, for closing the device and SDL's audio within it.
constexpr auto kDrainPatience = 2500ms;
constexpr auto kCloseReserve = 500ms;
// How long the process's exit waits at most for what has been played to be heard.
constexpr auto kExitDrainDeadline = 4s;

// ALSA reports a missing card on standard error from inside SDL's probe, where no handler of
// ours can reach it; so ALSA is only offered when the kernel has a playback device for it.
bool HasAlsaPlaybackDevice() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with("p")) {
            return true;
        }
    }
    return false;
}

// The real drivers to try, in order, when the user has not chosen one with SDL_AUDIODRIVER
// (which takes precedence over a hint of default priority).
void ChooseDriverOrder() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SDL would turn Ctrl-C into an unread event
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER,
                            HasAlsaPlaybackDevice() ? "pulseaudio,pipewire,alsa"
                                                    : "pulseaudio,pipewire",
                            SDL_HINT_DEFAULT);
}

SDL_AudioDeviceID OpenSdlDevice(void* self, SDL_AudioCallback callback, int& bufferFrames) {
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = kDeviceChannels;
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool paced = driver != nullptr &&
                       (std::string_view(driver) == "dummy" || std::string_view(driver) == "disk");
    want.samples = paced ? kPacedBufferFrames : kDeviceBufferFrames;
    want.callback = callback;
    want.userdata = self;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants behind the callback.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    bufferFrames = device != 0 ? have.samples : 0;
    return device;
}

void QuitDriver(bool viaSubsystem) {
    if (viaSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        SDL_AudioQuit();
    }
    if (SDL_WasInit(0) == 0) {
        SDL_Quit(); // frees SDL's hints and the rest of its global state
    }
}

void ExitHandler() {
    OutputDevice& device = OutputDevice::Get();
    std::unique_lock lock(device.Mutex());
    device.Close(lock, Clock::now() + kExitDrainDeadline, true);
}

} // namespace

OutputDevice& OutputDevice::Get() {
    // Never destroyed: the device thread and SDL's audio thread may outlive every destructor.
    static OutputDevice* const device = new OutputDevice;
    return *device;
}

void OutputDevice::Callback(void* self, std::uint8_t* stream, int length) {
    auto& device = *static_cast<OutputDevice*>(self);
    auto* out = static_cast<std::int16_t*>(static_cast<void*>(stream));
    const auto frames = static_cast<std::size_t>(length) / (kDeviceChannels * sizeof(std::int16_t));
    device.FFeed.Fill(out, frames, device.FLedger);
}

bool OutputDevice::RetryDue() const {
    return Clock::now() - FLastAttempt >= kRetryInterval;
}

bool OutputDevice::Acquire(std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
    if (FExiting) {
        return false;
    }
    if (!FThreadStarted) {
        std::thread([this] { Run(); }).detach();
        FThreadStarted = true;
    }
    for (;;) {
        if (FState == State::Open && !FWorking && !(FFallback && RetryDue())) {
            return true;
        }
        if (FWorking && Clock::now() - FWorkingSince > kStuckPatience) {
            FAvailability = SoundAvailability::Silent;
            return false;
        }
        const std::uint64_t asked = FOpensDone;
        FOpenWanted = true;
        FWork.notify_one();
        while (FOpensDone == asked) {
            if (FDone.wait_until(lock, deadline) == std::cv_status::timeout &&
                FOpensDone == asked) {
                FAvailability = SoundAvailability::Silent;
                return false;
            }
        }
        if (FState == State::Open && !FWorking) {
            return true;
        }
        if (!FWorking || FExiting) {
            return false; // not even the fallback opened
        }
    }
}

void OutputDevice::Touch() {
    FLastBusy = Clock::now();
}

void OutputDevice::Close(std::unique_lock<std::mutex>& lock, Clock::time_point deadline,
                         bool forGood) {
    FExiting = FExiting || forGood;
    if (!FThreadStarted) {
        return;
    }
    const std::uint64_t asked = FClosesDone;
    FCloseWanted = true;
    FCloseDeadline = deadline;
    FCloseForGood = FCloseForGood || forGood;
    FWork.notify_one();
    while (FClosesDone == asked) {
        if (FDone.wait_until(lock, deadline) == std::cv_status::timeout) {
            return;
        }
    }
}

OutputDevice::Description OutputDevice::Describe() const {
    Description description;
    description.open = FState == State::Open && !FWorking;
    description.paused = FState == State::Paused;
    if (description.open) {
        description.fallback = FFallback;
        description.driver = FDriver;
        description.bufferFrames = FBufferFrames;
    }
    return description;
}

void OutputDevice::Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
        if (FCloseWanted) {
            Shut(lock, true, true);
            if (!FCloseForGood) {
                FLedger.Reset(); // no callback runs now
            }
            FCloseWanted = false;
            ++FClosesDone;
            FDone.notify_all();
        } else if (FOpenWanted) {
            FOpenWanted = false;
            Open(lock);
            ++FOpensDone;
            FDone.notify_all();
        } else if (FState == State::Open) {
            Watch(lock);
            if (!FCloseWanted && !FOpenWanted && FState == State::Open) {
                FWork.wait_for(lock, kWatchInterval);
            }
        } else {
            FWork.wait(lock);
        }
    }
}

void OutputDevice::Open(std::unique_lock<std::mutex>& lock) {
    if (FState == State::Open && FFallback && RetryDue()) {
        Shut(lock, false, true);
    }
    if (FState == State::Open || FExiting) {
        return;
    }
    const State from = FState;
    bool viaSubsystem = FViaSubsystem;
    FWorking = true;
    FWorkingSince = FLastAttempt = Clock::now();
    lock.unlock();

    int bufferFrames = 0;
    bool fallback = false;
    std::string reason;
    SDL_AudioDeviceID device = 0;
    if (from == State::Paused) {
        device = OpenSdlDevice(this, Callback, bufferFrames);
        if (device == 0) {
            QuitDriver(viaSubsystem); // the server may have gone while paused: probe again
        }
    }
    if (device == 0) {
        ChooseDriverOrder();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            device = OpenSdlDevice(this, Callback, bufferFrames);
            if (device == 0) {
                reason = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        } else {
            reason = SDL_GetError();
        }
        viaSubsystem = device != 0;
    }
    if (device == 0 && SDL_AudioInit("dummy") == 0) {
        device = OpenSdlDevice(this, Callback, bufferFrames);
        fallback = device != 0;
        if (device == 0) {
            SDL_AudioQuit();
        }
    }
    std::string driver;
    if (device != 0) {
        const char* name = SDL_GetCurrentAudioDriver();
        driver = name != nullptr ? name : "";
        SDL_PauseAudioDevice(device, 0);
    } else if (SDL_WasInit(0) == 0) {
        SDL_Quit();
    }

    lock.lock();
    FWorking = false;
    FDevice = device;
    FViaSubsystem = viaSubsystem;
    FFallback = fallback;
    FDriver = driver;
    FBufferFrames = bufferFrames;
    FState = device != 0 ? State::Open : State::Closed;
    FAvailability = device != 0 && !fallback ? SoundAvailability::Real : SoundAvailability::Silent;
    FProgressAt = FLastBusy = Clock::now();
    FCallbacksSeen = FLedger.Clock().callbacks;
    FLongestWait = Clock::duration::zero();
    if (device == 0 || fallback) {
        if (!FWarnedSilent) {
            FWarnedSilent = true;
            std::fprintf(stderr, "%s: no audio device (%s); sound output is silent\n",
                         ProgramName(), reason.c_str());
        }
    }
    if (device != 0 && !FExitHandlerSet) {
        FExitHandlerSet = std::atexit(ExitHandler) == 0;
    }
}

Clock::duration OutputDevice::StallDeadline() const {
    return std::max<Clock::duration>(kStallFloor, kStallWaits * FLongestWait);
}

void OutputDevice::Watch(std::unique_lock<std::mutex>& lock) {
    const Clock::time_point now = Clock::now();
    const bool waiting = FFeed.Busy();
    if (waiting) {
        FLastBusy = now;
    }
    // Only time in which frames wait to be taken counts towards a stall.
    const std::uint64_t callbacks = FLedger.Clock().callbacks;
    if (callbacks != FCallbacksSeen || !waiting) {
        if (callbacks != FCallbacksSeen) {
            FLongestWait = std::max(FLongestWait, now - FProgressAt);
        }
        FCallbacksSeen = callbacks;
        FProgressAt = now;
    }
    bool removed = false;
    SDL_Event events[8];
    int count = 0;
    while ((count = SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_AUDIODEVICEADDED,
                                   SDL_AUDIODEVICEREMOVED)) > 0) {
        for (int i = 0; i < count; ++i) {
            const SDL_AudioDeviceEvent& event = events[i].adevice;
            removed = removed || (event.type == SDL_AUDIODEVICEREMOVED && event.iscapture == 0 &&
                                  event.which == FDevice);
        }
    }
    const bool stalled = waiting && now - FProgressAt > StallDeadline();
    if (SDL_GetAudioDeviceStatus(FDevice) == SDL_AUDIO_STOPPED || removed || stalled) {
        FAvailability = SoundAvailability::Silent;
        Shut(lock, false, true);
    } else if (!FFeed.Busy() && now - FLastBusy > kIdlePause) {
        Shut(lock, false, FFallback); // the fallback's driver goes, so the next play probes again
    }
}

void OutputDevice::Shut(std::unique_lock<std::mutex>& lock, bool drain, bool quitDriver) {
    if (FState == State::Closed) {
        return;
    }
    const Clock::time_point drainDeadline = FCloseDeadline - kCloseReserve;
    const State from = FState;
    const SDL_AudioDeviceID device = FDevice;
    const bool viaSubsystem = FViaSubsystem;
    // A sound the stop pushes out of the mailbox may be a stream that callers still feed until
    // the generation below changes: it is freed only after that.
    std::unique_ptr<Sound> displaced;
    if (drain && from == State::Open) {
        // Ends the sound, but what is released or let go still plays out.
        displaced = FFeed.Post(nullptr, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            Clock::now().time_since_epoch())
                                            .count());
    }
    FWorking = true;
    FWorkingSince = Clock::now();
    lock.unlock();

    if (drain && from == State::Open) {
        // The callback's latest buffers are still on their way to the server: let the tail be
        // taken, then two more buffers go, so that the one carrying it has been written.
        std::uint64_t seen = FLedger.Clock().callbacks;
        Clock::time_point progress = Clock::now();
        const auto drained = [&](bool done) {
            const std::uint64_t callbacks = FLedger.Clock().callbacks;
            if (callbacks != seen) {
                seen = callbacks;
                progress = Clock::now();
            }
            return done || Clock::now() - progress > kDrainPatience || Clock::now() > drainDeadline;
        };
        while (!drained(!FFeed.Busy())) {
            std::this_thread::sleep_for(2ms);
        }
        const std::uint64_t after = FLedger.Clock().callbacks + 2;
        while (!drained(FLedger.Clock().callbacks >= after)) {
            std::this_thread::sleep_for(2ms);
        }
    }
    if (from == State::Open) {
        SDL_CloseAudioDevice(device); // returns once the callback has returned for good
    }
    if (quitDriver) {
        QuitDriver(viaSubsystem);
    }

    lock.lock();
    std::vector<std::unique_ptr<Sound>> sounds = FFeed.Empty();
    FWorking = false;
    FDevice = 0;
    FState = quitDriver ? State::Closed : State::Paused;
    ++FGeneration;
    current.store(0, std::memory_order_release);
    FLedger.Wake();
    lock.unlock();
    sounds.clear();
    displaced.reset();
    lock.lock();
}

} // namespace platform
