#include "SoundOutput.h"

#include "DeviceVolume.h"
#include "PlayHistory.h"
#include "WaveConverter.h"
#include "WaveParser.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

namespace platform {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One converted sound. The thread that plays it fills it in and hands it over; from then on only
// the callback touches it (under the device lock), until a later play or a stop takes it back.
struct Sound {
    std::vector<std::int16_t> samples; // interleaved left, right
    std::size_t frames = 0;
    bool loop = false;
    std::size_t position = 0; // next frame to take
    bool started = false;
    bool finished = false;
    PlayRecord record;

    // A stream's queue, a ring of chunks: the feeding thread adds at tail and frees what the
    // callback has finished with (below head), both under the device lock; the callback takes
    // from head and never frees. frames counts every frame appended, position every one taken.
    bool stream = false;
    bool ended = false; // no more frames will come
    std::vector<std::vector<std::int16_t>> chunks;
    std::size_t head = 0;     // next chunk to take from
    std::size_t tail = 0;     // next free slot
    std::size_t released = 0; // chunks below this one have been freed
    std::size_t chunkPosition = 0;
};

// Chunks a stream may hold queued at once; a feeder keeps a few steps ahead, far fewer.
constexpr std::size_t kStreamSlots = 1024;

// The output is one per process and lives as long as it, so its state is plain constant-initialised
// globals that never need a destructor: the exit handler closes the device, and a thread still
// inside a play while the process exits only ever touches atomics.
constinit std::mutex control; // opening, closing and swapping the sound; never the callback's
constinit SDL_AudioDeviceID device = 0;
constinit bool viaSubsystem = false; // opened by SDL_InitSubSystem rather than SDL_AudioInit
constinit bool usedFallback = false;
constinit char driverName[32] = {};
constinit bool warnedSilent = false;
constinit bool exitHandlerSet = false;
constinit bool exiting = false;

constinit Sound* current = nullptr; // guarded by the device lock

constinit std::atomic<std::uint64_t> framesTaken{0};
constinit std::atomic<std::uint64_t> callbacks{0};
constinit std::atomic<std::int64_t> lastCallbackNs{0};
constinit std::atomic<std::uint64_t> lastSerial{0};
constinit std::atomic<std::uint64_t> currentSerial{0};  // 0 when nothing is current
constinit std::atomic<std::uint64_t> finishedSerial{0}; // latest sound whose last frame went out
// Bumped, and waited on, whenever a sound finishes or is replaced; a 32-bit word so that waiting
// and notifying go straight to the futex without any lock.
constinit std::atomic<std::uint32_t> wakeups{0};
constinit PlayHistory history;

void Wake() {
    wakeups.fetch_add(1, std::memory_order_release);
    wakeups.notify_all();
}

std::int16_t Scale(std::int16_t sample, std::int32_t level) {
    return static_cast<std::int16_t>(sample * level / kFullChannelLevel);
}

void CopyScaled(std::int16_t* out, const std::int16_t* in, std::size_t frames,
                ChannelLevels levels) {
    if (levels.left == kFullChannelLevel && levels.right == kFullChannelLevel) {
        std::copy(in, in + 2 * frames, out);
        return;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = Scale(in[2 * i], levels.left);
        out[2 * i + 1] = Scale(in[2 * i + 1], levels.right);
    }
}

// Copies what the stream has queued into out, up to frames; done is how many it copied. Returns
// whether the stream has just finished: ended, and its last frame taken.
bool TakeStream(Sound& sound, std::int16_t* out, std::size_t frames, std::uint64_t base,
                std::int64_t now, std::size_t& done) {
    if (sound.finished) {
        return false;
    }
    if (!sound.started && sound.head != sound.tail) {
        sound.started = true;
        sound.record.firstFrame = base;
        sound.record.firstTakenNs = now;
        history.Begin(sound.record);
    }
    const ChannelLevels levels = CurrentChannelLevels();
    while (done < frames && sound.head != sound.tail) {
        const std::vector<std::int16_t>& chunk = sound.chunks[sound.head % kStreamSlots];
        const std::size_t chunkFrames = chunk.size() / kDeviceChannels;
        const std::size_t take = std::min(frames - done, chunkFrames - sound.chunkPosition);
        CopyScaled(out + 2 * done, chunk.data() + 2 * sound.chunkPosition, take, levels);
        done += take;
        sound.chunkPosition += take;
        sound.position += take;
        sound.record.framesTaken += take;
        if (sound.chunkPosition == chunkFrames) {
            sound.chunkPosition = 0;
            ++sound.head;
        }
    }
    sound.finished = sound.ended && sound.head == sound.tail;
    if (sound.started) {
        if (done > 0) {
            sound.record.lastFrame = base + done - 1;
        }
        sound.record.finished = sound.finished;
        history.Update(sound.record);
    }
    return sound.finished;
}

// Runs on SDL's audio thread with the device lock held. It only copies and scales, writes
// atomics, and wakes a waiting play; it never allocates, frees or blocks.
void SDLCALL Fill(void*, Uint8* stream, int length) {
    auto* out = static_cast<std::int16_t*>(static_cast<void*>(stream));
    const std::size_t frames = static_cast<std::size_t>(length) / (2 * sizeof(std::int16_t));
    const std::uint64_t base = framesTaken.load(kRelaxed);
    const std::int64_t now = NowNs();
    std::size_t done = 0;
    bool justFinished = false;
    Sound* sound = current;
    if (sound != nullptr && sound->stream) {
        justFinished = TakeStream(*sound, out, frames, base, now, done);
    } else if (sound != nullptr && !sound->finished && frames > 0) {
        if (!sound->started) {
            sound->started = true;
            sound->record.firstFrame = base;
            sound->record.firstTakenNs = now;
            history.Begin(sound->record);
        }
        const ChannelLevels levels = CurrentChannelLevels();
        while (done < frames && !sound->finished) {
            const std::size_t take = std::min(frames - done, sound->frames - sound->position);
            CopyScaled(out + 2 * done, sound->samples.data() + 2 * sound->position, take, levels);
            done += take;
            sound->position += take;
            sound->record.framesTaken += take;
            if (sound->position == sound->frames) {
                sound->position = 0;
                sound->finished = !sound->loop;
            }
        }
        justFinished = sound->finished;
        sound->record.lastFrame = base + done - 1;
        sound->record.finished = sound->finished;
        history.Update(sound->record);
    }
    std::fill(out + 2 * done, out + 2 * frames, std::int16_t{0});
    framesTaken.store(base + frames, std::memory_order_release);
    callbacks.fetch_add(1, kRelaxed);
    lastCallbackNs.store(now, kRelaxed);
    if (justFinished) {
        finishedSerial.store(sound->record.serial, std::memory_order_release);
        Wake();
    }
}

SDL_AudioDeviceID OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = kDeviceChannels;
    want.samples = kDeviceBufferFrames;
    want.callback = Fill;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants behind the callback.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

void CloseLocked(std::unique_ptr<Sound>& old);

void ExitHandler() {
    std::unique_ptr<Sound> old;
    std::lock_guard lock(control);
    exiting = true;
    CloseLocked(old);
}

bool OpenLocked() {
    if (device != 0) {
        return true;
    }
    if (exiting) {
        return false;
    }
    // SDL would otherwise turn Ctrl-C into a quit event that nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        device = OpenDevice();
        if (device == 0) {
            reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    } else {
        reason = SDL_GetError();
    }
    viaSubsystem = device != 0;
    usedFallback = false;
    if (device == 0) {
        if (SDL_AudioInit("dummy") == 0) {
            device = OpenDevice();
            if (device == 0) {
                SDL_AudioQuit();
            }
        }
        usedFallback = device != 0;
        if (!warnedSilent) {
            warnedSilent = true;
            std::fprintf(stderr, "qmv: no audio device (%s); sound output is silent\n",
                         reason.c_str());
        }
    }
    if (device == 0) {
        if (SDL_WasInit(0) == 0) {
            SDL_Quit();
        }
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    std::snprintf(driverName, sizeof driverName, "%s", name != nullptr ? name : "");
    framesTaken.store(0, kRelaxed);
    callbacks.store(0, kRelaxed);
    lastCallbackNs.store(0, kRelaxed);
    history.Clear();
    if (!exitHandlerSet) {
        exitHandlerSet = std::atexit(ExitHandler) == 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseLocked(std::unique_ptr<Sound>& old) {
    if (device == 0) {
        return;
    }
    SDL_CloseAudioDevice(device); // waits for the callback to return for good
    device = 0;
    old.reset(current);
    current = nullptr;
    currentSerial.store(0, std::memory_order_release);
    Wake();
    if (viaSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        SDL_AudioQuit();
    }
    if (SDL_WasInit(0) == 0) {
        SDL_Quit(); // frees SDL's hints and the rest of its global state
    }
}

// Makes next the current sound; returns the one it replaces, for the caller to free once the
// lock is released.
std::unique_ptr<Sound> SwapLocked(std::unique_ptr<Sound> next) {
    const std::uint64_t serial = next ? next->record.serial : 0;
    SDL_LockAudioDevice(device);
    std::unique_ptr<Sound> old(current);
    current = next.release();
    currentSerial.store(serial, std::memory_order_release);
    SDL_UnlockAudioDevice(device);
    Wake();
    return old;
}

void WaitUntilTaken(std::uint64_t serial) {
    for (;;) {
        const std::uint32_t seen = wakeups.load(std::memory_order_acquire);
        if (currentSerial.load(std::memory_order_acquire) != serial ||
            finishedSerial.load(std::memory_order_acquire) >= serial) {
            return;
        }
        wakeups.wait(seen, std::memory_order_acquire);
    }
}

OutputInfo DescribeLocked() {
    OutputInfo info;
    if (device != 0) {
        info.open = true;
        info.driver = driverName;
        info.rate = kDeviceRate;
        info.channels = kDeviceChannels;
        info.bufferFrames = kDeviceBufferFrames;
        info.fallback = usedFallback;
    }
    return info;
}

std::unique_ptr<Sound> MakeSound(const void* image, std::size_t size, std::uint32_t flags) {
    const std::optional<WaveView> wave = ParseWaveImage(image, size);
    if (!wave) {
        return nullptr;
    }
    std::optional<std::vector<std::int16_t>> samples = ConvertWaveToDevice(*wave);
    if (!samples) {
        return nullptr;
    }
    auto sound = std::unique_ptr<Sound>(new (std::nothrow) Sound);
    if (sound) {
        sound->frames = samples->size() / kDeviceChannels;
        sound->samples = std::move(*samples);
        sound->loop = (flags & SND_LOOP) != 0;
        sound->record.frameCount = sound->frames;
        sound->record.looped = sound->loop;
    }
    return sound;
}

} // namespace

bool PlaySound(const void* image, std::size_t size, std::uint32_t flags) {
    std::unique_ptr<Sound> old;
    if (image == nullptr) {
        std::lock_guard lock(control);
        if (device != 0) {
            old = SwapLocked(nullptr);
        }
        return true;
    }
    std::unique_ptr<Sound> sound = MakeSound(image, size, flags);
    if (!sound) {
        return false;
    }
    const bool wait = (flags & (SND_ASYNC | SND_LOOP)) == 0;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(control);
        if (!OpenLocked()) {
            return false;
        }
        if (sound->frames == 0) {
            old = SwapLocked(nullptr);
            return true;
        }
        serial = lastSerial.load(kRelaxed) + 1;
        lastSerial.store(serial, std::memory_order_release);
        sound->record.serial = serial;
        sound->record.submittedNs = NowNs();
        old = SwapLocked(std::move(sound));
    }
    old.reset();
    if (wait) {
        WaitUntilTaken(serial);
    }
    return true;
}

std::uint64_t StartStream() {
    auto sound = std::unique_ptr<Sound>(new (std::nothrow) Sound);
    if (!sound) {
        return 0;
    }
    try {
        sound->chunks.resize(kStreamSlots);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    sound->stream = true;
    std::unique_ptr<Sound> old;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(control);
        if (!OpenLocked()) {
            return 0;
        }
        serial = lastSerial.load(kRelaxed) + 1;
        lastSerial.store(serial, std::memory_order_release);
        sound->record.serial = serial;
        sound->record.submittedNs = NowNs();
        old = SwapLocked(std::move(sound));
    }
    return serial;
}

bool AppendToStream(std::uint64_t serial, const std::int16_t* samples, std::size_t frames) {
    std::vector<std::int16_t> chunk;
    std::vector<std::vector<std::int16_t>> finished;
    try {
        chunk.assign(samples, samples + frames * kDeviceChannels);
        finished.reserve(kStreamSlots);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::lock_guard lock(control);
    if (device == 0 || serial == 0 || currentSerial.load(kRelaxed) != serial) {
        return false;
    }
    bool queued = false;
    SDL_LockAudioDevice(device);
    Sound& sound = *current;
    // Chunks the callback is done with are freed here, after the device lock, never by it.
    while (sound.released < sound.head) {
        finished.push_back(std::move(sound.chunks[sound.released % kStreamSlots]));
        ++sound.released;
    }
    if (!sound.ended && sound.tail - sound.released < kStreamSlots) {
        if (frames > 0) {
            sound.chunks[sound.tail % kStreamSlots] = std::move(chunk);
            ++sound.tail;
            sound.frames += frames;
            sound.record.frameCount = sound.frames;
        }
        queued = true;
    }
    SDL_UnlockAudioDevice(device);
    return queued;
}

void EndStream(std::uint64_t serial) {
    std::lock_guard lock(control);
    if (device == 0 || serial == 0 || currentSerial.load(kRelaxed) != serial) {
        return;
    }
    SDL_LockAudioDevice(device);
    current->ended = true;
    SDL_UnlockAudioDevice(device);
}

std::size_t StreamFramesQueued(std::uint64_t serial) {
    std::lock_guard lock(control);
    if (device == 0 || serial == 0 || currentSerial.load(kRelaxed) != serial) {
        return 0;
    }
    SDL_LockAudioDevice(device);
    const std::size_t queued = current->frames - current->position;
    SDL_UnlockAudioDevice(device);
    return queued;
}

bool IsSoundPlaying() {
    const std::uint64_t serial = currentSerial.load(std::memory_order_acquire);
    return serial != 0 && finishedSerial.load(std::memory_order_acquire) < serial;
}

OutputInfo OpenSoundOutput() {
    std::lock_guard lock(control);
    OpenLocked();
    return DescribeLocked();
}

OutputInfo GetOutputInfo() {
    std::lock_guard lock(control);
    return DescribeLocked();
}

void CloseSoundOutput() {
    std::unique_ptr<Sound> old;
    std::lock_guard lock(control);
    CloseLocked(old);
}

PlaybackClock GetPlaybackClock() {
    PlaybackClock clock;
    clock.framesTaken = framesTaken.load(std::memory_order_acquire);
    clock.callbacks = callbacks.load(kRelaxed);
    clock.lastCallbackNs = lastCallbackNs.load(kRelaxed);
    return clock;
}

std::vector<PlayRecord> RecentPlays() {
    return history.Recent();
}

std::optional<PlayRecord> FindPlay(std::uint64_t serial) {
    return history.Find(serial);
}

std::uint64_t LastPlaySerial() {
    return lastSerial.load();
}

} // namespace platform
