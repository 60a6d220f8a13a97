#include "OutputDevice.h"

#include "Drain.h"
#include "ProgramName.h"

#include <SDL.h>

#include <algorithm>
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

// Nothing to play for this long pauses the device.
constexpr auto IdlePause = 1s;
// The silent fallback tries the real drivers again at a play at most this often.
constexpr auto RetryInterval = 1s;
// While the fallback plays, the sound server is asked this often whether it is back; while the
// output is closed without sound, this often.
constexpr auto ProbeWhilePlaying = 100ms;
constexpr auto ProbeWhileClosed = 1s;
// How long an open of the output's own stream may take: a server that has not answered by then
// is taken as frozen.
constexpr auto PulseOpenPatience = 400ms;
// How long a caller waits for a device thread that is already stuck in the server.
constexpr auto StuckPatience = 500ms;
// How often an open device is looked at.
constexpr auto WatchInterval = 20ms;
// What has been played is heard out before a close (Drain.h) until no more than this is left of
// the close's own deadline, for closing the device and SDL's audio within it.
constexpr auto CloseReserve = 500ms;
// How long the process's exit waits at most for what has been played to be heard.
constexpr auto ExitDrainDeadline = 4s;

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

// Which outputs to try: the output's own stream on a PulseAudio server first, then SDL's drivers,
// unless the user has named drivers with SDL_AUDIODRIVER. A list that names "pulseaudio" gets the
// own stream only (SDL's PulseAudio driver is never used: it crashes on a server without a sink);
// any other list is SDL's alone.
struct DriverChoice {
    bool Pulse = true;
    bool Sdl = true;
};

DriverChoice ChooseDrivers() {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (named == nullptr || *named == '\0') {
        return {};
    }
    const std::string list = std::string(",") + named + ",";
    const bool pulse =
        list.find(",pulseaudio,") != std::string::npos || list.find(",pulse,") != std::string::npos;
    return {pulse, !pulse};
}

// SDL's real drivers to try, in order, when the user has not chosen one with SDL_AUDIODRIVER
// (which takes precedence over a hint of default priority).
void ChooseSdlDriverOrder() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SDL would turn Ctrl-C into an unread event
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER,
                            HasAlsaPlaybackDevice() ? "pipewire,alsa" : "pipewire",
                            SDL_HINT_DEFAULT);
}

SDL_AudioDeviceID OpenSdlDevice(void* self, SDL_AudioCallback callback, int& bufferFrames) {
    SDL_AudioSpec want{};
    want.freq = DeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = DeviceChannels;
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool paced = driver != nullptr &&
                       (std::string_view(driver) == "dummy" || std::string_view(driver) == "disk");
    want.samples = paced ? PacedBufferFrames : DeviceBufferFrames;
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
    device.Close(lock, Clock::now() + ExitDrainDeadline, true);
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
    const auto frames = static_cast<std::size_t>(length) / (DeviceChannels * sizeof(std::int16_t));
    device.FFeed.Fill(out, frames, device.FLedger, device.FVolume.Levels());
}

void OutputDevice::PulseCallback(void* self, std::int16_t* out, std::size_t frames) {
    auto& device = *static_cast<OutputDevice*>(self);
    device.FFeed.Fill(out, frames, device.FLedger, device.FVolume.Levels());
}

bool OutputDevice::RetryDue() const {
    // Where a sound server was reached, the device thread watches it (ProbeServer) and no play
    // needs to wait for another try.
    return !(FPulseWanted && FServerSeen) && Clock::now() - FLastAttempt >= RetryInterval;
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
        if (FWorking && Clock::now() - FWorkingSince > StuckPatience) {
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
    description.Open = FState == State::Open && !FWorking;
    description.Paused = FState == State::Paused;
    if (description.Open) {
        description.Fallback = FFallback;
        description.Driver = FDriver;
        description.BufferFrames = FBufferFrames;
        description.AheadFrames = FPulse ? FPulse->TargetFrames() : 0;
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
                FAvailability = SoundAvailability::Untried;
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
                FWork.wait_for(lock, WatchInterval);
            }
        } else if (FState == State::Closed && FPulseWanted && !FExiting &&
                   FAvailability == SoundAvailability::Silent) {
            // No sound: the server is asked now and then whether it (or a sink of it) is back.
            if (FWork.wait_for(lock, ProbeWhileClosed) == std::cv_status::timeout &&
                !FCloseWanted && !FOpenWanted && FState == State::Closed) {
                ProbeServer(lock);
            }
        } else {
            FWork.wait(lock);
        }
    }
}

void OutputDevice::Began(Clock::time_point now) {
    FLastBusy = FLastProbe = now;
    FStall.Begin(now, FLedger.Clock().Callbacks);
}

void OutputDevice::Open(std::unique_lock<std::mutex>& lock) {
    if (FState == State::Open && FFallback && RetryDue()) {
        Shut(lock, false, true);
    }
    if (FState == State::Open || FExiting) {
        return;
    }
    // Paused with SDL's driver kept: its device is opened again first.
    const bool reopenSdl = FState == State::Paused && FSdlUp;
    bool viaSubsystem = FViaSubsystem;
    bool sdlUp = FSdlUp;
    FWorking = true;
    FWorkingSince = FLastAttempt = Clock::now();
    lock.unlock();

    const DriverChoice choice = ChooseDrivers();
    int bufferFrames = 0;
    bool fallback = false;
    bool serverSeen = false;
    std::string reason;
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<PulseOutput> pulse;
    if (reopenSdl) {
        device = OpenSdlDevice(this, Callback, bufferFrames);
        if (device == 0) {
            QuitDriver(viaSubsystem); // the server may have gone while paused: probe again
            sdlUp = false;
        }
    }
    if (device == 0 && choice.Pulse) {
        pulse = PulseOutput::Open(PulseCallback, this, Clock::now() + PulseOpenPatience, reason,
                                  serverSeen);
    }
    if (device == 0 && !pulse && choice.Sdl) {
        ChooseSdlDriverOrder();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            device = OpenSdlDevice(this, Callback, bufferFrames);
            if (device == 0) {
                reason = serverSeen ? reason : SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        } else {
            reason = serverSeen ? reason : SDL_GetError();
        }
        viaSubsystem = true;
        sdlUp = device != 0;
    }
    if (device == 0 && !pulse && SDL_AudioInit("dummy") == 0) {
        device = OpenSdlDevice(this, Callback, bufferFrames);
        fallback = device != 0;
        viaSubsystem = false;
        sdlUp = device != 0;
        if (device == 0) {
            SDL_AudioQuit();
        }
    }
    std::string driver;
    if (pulse) {
        driver = "pulseaudio";
        bufferFrames = PulseOutput::PieceFrames;
        pulse->Attach();
    } else if (device != 0) {
        const char* name = SDL_GetCurrentAudioDriver();
        driver = name != nullptr ? name : "";
        SDL_PauseAudioDevice(device, 0);
    } else if (SDL_WasInit(0) == 0) {
        SDL_Quit();
    }
    const bool opened = device != 0 || pulse;

    lock.lock();
    FWorking = false;
    FDevice = device;
    FPulse = std::move(pulse);
    FSdlUp = sdlUp;
    FViaSubsystem = viaSubsystem;
    FFallback = fallback;
    FPulseWanted = choice.Pulse;
    FServerSeen = serverSeen;
    FDriver = driver;
    FBufferFrames = bufferFrames;
    FState = opened ? State::Open : State::Closed;
    FAvailability = opened && !fallback ? SoundAvailability::Real : SoundAvailability::Silent;
    Began(Clock::now());
    if (!opened || fallback) {
        if (!FWarnedSilent) {
            FWarnedSilent = true;
            std::fprintf(stderr, "%s: no audio device (%s); sound output is silent\n",
                         ProgramName(), reason.c_str());
        }
    }
    if (opened && !FExitHandlerSet) {
        FExitHandlerSet = std::atexit(ExitHandler) == 0;
    }
}

void OutputDevice::Watch(std::unique_lock<std::mutex>& lock) {
    const Clock::time_point now = Clock::now();
    const bool waiting = FFeed.Busy();
    if (waiting) {
        FLastBusy = now;
    }
    const bool stalled = FStall.Stalled(now, FLedger.Clock().Callbacks, waiting);
    bool removed = false;
    if (FSdlUp) {
        SDL_Event events[8];
        int count = 0;
        while ((count = SDL_PeepEvents(events, 8, SDL_GETEVENT, SDL_AUDIODEVICEADDED,
                                       SDL_AUDIODEVICEREMOVED)) > 0) {
            for (int i = 0; i < count; ++i) {
                const SDL_AudioDeviceEvent& event = events[i].adevice;
                removed = removed || (event.type == SDL_AUDIODEVICEREMOVED &&
                                      event.iscapture == 0 && event.which == FDevice);
            }
        }
    }
    // A server that died is told by its connection, one that froze by a question it leaves
    // unanswered; the stall clock is for SDL's drivers, and the last resort.
    const bool lost =
        FPulse ? FPulse->Lost() : SDL_GetAudioDeviceStatus(FDevice) == SDL_AUDIO_STOPPED || removed;
    if ((lost || stalled) && !FFallback) {
        FallBack(lock);
    } else if (lost || stalled) {
        FAvailability = SoundAvailability::Silent;
        Shut(lock, false, true);
    } else if (!FFeed.Busy() && now - FLastBusy > IdlePause) {
        Shut(lock, false, FFallback); // the fallback's driver goes, so the next play probes again
    } else if (FFallback && FPulseWanted && now - FLastProbe >= ProbeWhilePlaying) {
        ProbeServer(lock);
    }
}

void OutputDevice::FallBack(std::unique_lock<std::mutex>& lock) {
    // What plays goes on, silently and in time, on the dummy driver: a loop or a song is heard
    // again, where it has got to, once the server is back.
    FAvailability = SoundAvailability::Silent;
    const SDL_AudioDeviceID device = FDevice;
    std::unique_ptr<PulseOutput> pulse = std::move(FPulse);
    const bool sdlUp = FSdlUp;
    const bool viaSubsystem = FViaSubsystem;
    FWorking = true;
    FWorkingSince = Clock::now();
    lock.unlock();

    pulse.reset();
    if (device != 0) {
        SDL_CloseAudioDevice(device); // returns once the callback has returned for good
    }
    if (sdlUp) {
        QuitDriver(viaSubsystem);
    }
    int bufferFrames = 0;
    SDL_AudioDeviceID dummy = 0;
    if (SDL_AudioInit("dummy") == 0) {
        dummy = OpenSdlDevice(this, Callback, bufferFrames);
        if (dummy != 0) {
            SDL_PauseAudioDevice(dummy, 0);
        } else {
            SDL_AudioQuit();
        }
    }

    lock.lock();
    FWorking = false;
    FDevice = dummy;
    FSdlUp = dummy != 0;
    FViaSubsystem = false;
    FFallback = true;
    FDriver = "dummy";
    FBufferFrames = bufferFrames;
    Began(Clock::now());
    if (dummy == 0) {
        FState = State::Open; // for Shut, which drops what plays
        Shut(lock, false, true);
    }
}

void OutputDevice::ProbeServer(std::unique_lock<std::mutex>& lock) {
    FLastProbe = Clock::now();
    lock.unlock();
    std::string reason;
    bool serverSeen = false;
    std::unique_ptr<PulseOutput> pulse = PulseOutput::Open(
        PulseCallback, this, Clock::now() + PulseOpenPatience, reason, serverSeen);
    lock.lock();
    FServerSeen = FServerSeen || serverSeen;
    if (!pulse || FCloseWanted || FExiting || FWorking) {
        return;
    }
    if (FState == State::Closed) {
        // The next play opens it; until then the notice may say that sound is back.
        FAvailability = SoundAvailability::Real;
        lock.unlock();
        pulse.reset();
        lock.lock();
        return;
    }
    if (FState != State::Open || !FFallback) {
        return;
    }
    // The server is back: it takes over what the fallback plays.
    const SDL_AudioDeviceID dummy = FDevice;
    FWorking = true;
    FWorkingSince = Clock::now();
    lock.unlock();
    SDL_CloseAudioDevice(dummy);
    QuitDriver(false);
    pulse->Attach();
    lock.lock();
    FWorking = false;
    FDevice = 0;
    FSdlUp = false;
    FPulse = std::move(pulse);
    FFallback = false;
    FServerSeen = true;
    FDriver = "pulseaudio";
    FBufferFrames = PulseOutput::PieceFrames;
    FAvailability = SoundAvailability::Real;
    Began(Clock::now());
}

void OutputDevice::Shut(std::unique_lock<std::mutex>& lock, bool drain, bool quitDriver) {
    if (FState == State::Closed) {
        return;
    }
    const Clock::time_point drainDeadline = FCloseDeadline - CloseReserve;
    const State from = FState;
    const SDL_AudioDeviceID device = FDevice;
    std::unique_ptr<PulseOutput> pulse = std::move(FPulse);
    bool sdlUp = FSdlUp;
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
        DrainFeed(FFeed, FLedger, drainDeadline);
        if (pulse) {
            pulse->Drain(drainDeadline); // and what the server holds is played out
        }
    }
    pulse.reset();
    if (device != 0) {
        SDL_CloseAudioDevice(device); // returns once the callback has returned for good
    }
    if (quitDriver && sdlUp) {
        QuitDriver(viaSubsystem);
        sdlUp = false;
    }

    lock.lock();
    std::vector<std::unique_ptr<Sound>> sounds = FFeed.Empty();
    FWorking = false;
    FDevice = 0;
    FSdlUp = sdlUp;
    FState = quitDriver ? State::Closed : State::Paused;
    ++FGeneration;
    Current.store(0, std::memory_order_release);
    FLedger.Wake();
    lock.unlock();
    sounds.clear();
    displaced.reset();
    lock.lock();
}

} // namespace platform
