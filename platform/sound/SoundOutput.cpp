/*
 * Turns WAV images and fed chunks into numbered sounds and makes one of them the process's current
 * sound. A play converts its image without the lock, then under the device's mutex collects
 * retired sounds, acquires a device and goes through MakeCurrent, which publishes the play's state
 * and posts the sound to the feed. A synchronous play then waits on the ledger's wakeup counter
 * with the lock released. Streams are fed through a ring in the sound, guarded by serial and
 * device generation. Sounds to be freed gather in a list declared before the lock, so that they
 * are destroyed after it is released.
 */
#include "SoundOutput.h"

#include "Futex.h"
#include "OutputDevice.h"
#include "Sound.h"
#include "WaveConverter.h"
#include "WaveParser.h"
#include "testing/SoundOutputProbe.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace platform {

namespace {

using namespace std::chrono_literals;
using Clock = OutputDevice::Clock;
using Lock = std::unique_lock<std::mutex>;

// How long a play waits for a device to open.
constexpr auto OpenDeadline = 500ms;
// A synchronous play returns at the latest this long after its sound's length has passed since
// the call: two device buffers, so that on a server that takes sound as it plays, the callback
// releases the sound first. On a slower one the sound is let go then and plays out later.
constexpr auto SyncSlack =
    std::chrono::nanoseconds(std::int64_t{2} * DeviceBufferFrames * 1'000'000'000 / DeviceRate);

// Must read the same steady clock as SoundFeed, which compares its own time with the LetGoNs and
// post times set here.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

OutputDevice& Device() {
    return OutputDevice::Get();
}

OutputDevice::Plays& Plays() {
    return OutputDevice::Get().PlayState();
}

// With the lock held: collects what the callback is done with, to be freed after the lock.
void CollectRetired(std::vector<std::unique_ptr<Sound>>& done) {
    for (std::unique_ptr<Sound>& sound : Device().Feed().TakeRetired()) {
        // The stream pointer does not own its sound, so it is cleared before the sound goes to the
        // list that frees it; otherwise AppendToStream would write into freed memory.
        if (sound.get() == Plays().Stream) {
            Plays().Stream = nullptr;
        }
        done.push_back(std::move(sound));
    }
}

// Called with the lock held. The generation test rejects a stream that was started on an earlier
// opening of the device, even if no later play has replaced it.
bool StreamIsCurrent(std::uint64_t serial) {
    return serial != 0 && Plays().Stream != nullptr && Device().Current.load() == serial &&
           Plays().StreamGeneration == Device().Generation();
}

// With the lock held: makes sound (or nothing) the current sound; real says whether a device
// takes it. Returns the sound's number.
std::uint64_t MakeCurrent(std::unique_ptr<Sound> sound, bool real, std::int64_t silentEnd,
                          std::vector<std::unique_ptr<Sound>>& done) {
    OutputDevice& device = Device();
    std::uint64_t serial = 0;
    const std::int64_t now = NowNs();
    if (sound) {
        // The lock makes this load and store one step, so no two plays get the same number. A stop
        // takes no number and leaves LastSerial as it was.
        serial = Plays().LastSerial.load(std::memory_order_relaxed) + 1;
        Plays().LastSerial.store(serial, std::memory_order_release);
        sound->Record.Serial = serial;
        sound->Record.SubmittedNs = now;
    }
    Plays().LetGoNs.store(sound ? sound->LetGoNs : std::numeric_limits<std::int64_t>::max(),
                          std::memory_order_release);
    // Taken before the sound is moved into the feed below. It also drops the pointer to an earlier
    // stream, which Post may hand back to be freed.
    Plays().Stream = sound && sound->Stream && real ? sound.get() : nullptr;
    Plays().StreamGeneration = device.Generation();
    // Holds the serial only for a play that no device takes; IsSoundPlaying then goes by
    // SilentEndNs instead of the ledger.
    Plays().SilentSerial.store(real ? 0 : serial, std::memory_order_release);
    Plays().SilentEndNs.store(silentEnd, std::memory_order_release);
    // Stored after the fields above, with release, so that a reader without the lock that sees
    // this serial also sees the values that belong to it.
    device.Current.store(serial, std::memory_order_release);
    if (real || !sound) {
        // Post may return null when nothing unseen was displaced; a null entry in the list does no
        // harm.
        done.push_back(device.Feed().Post(std::move(sound), now));
        device.Touch();
    }
    // Wakes a synchronous play that waits on the previous serial, so that it sees Current changed
    // and returns early.
    device.Ledger().Wake();
    return serial;
}

// Waits until the sound serial is released, replaced or stopped, or until deadline.
void WaitForRelease(std::uint64_t serial, Clock::time_point deadline) {
    PlayLedger& ledger = Device().Ledger();
    for (;;) {
        // The counter is read before the conditions. A wakeup that comes between the checks and
        // the wait changes it, so the wait does not sleep through it.
        const std::uint32_t seen = ledger.Wakeups().load(std::memory_order_acquire);
        if (Device().Current.load(std::memory_order_acquire) != serial ||
            ledger.ReleasedSerial() >= serial) {
            return;
        }
        if (!WaitWhileEquals(ledger.Wakeups(), seen, deadline)) {
            return;
        }
    }
}

// Gives null for an image that cannot be parsed or converted, or when there is no memory for the
// sound. It touches no shared state, so it runs without the lock.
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
        // Samples counts both channels: 960 samples are 480 frames.
        sound->Frames = samples->size() / DeviceChannels;
        sound->Samples = std::move(*samples);
        sound->Loop = (flags & SND_LOOP) != 0;
        sound->Record.FrameCount = sound->Frames;
        sound->Record.Looped = sound->Loop;
    }
    return sound;
}

// Both callers hold the lock. With the device closed, only Open and Paused are filled in and the
// rest keeps its defaults.
OutputInfo Describe() {
    const OutputDevice::Description d = Device().Describe();
    OutputInfo info;
    info.Open = d.Open;
    info.Paused = d.Paused;
    if (d.Open) {
        info.Driver = d.Driver;
        info.Rate = DeviceRate;
        info.Channels = DeviceChannels;
        info.BufferFrames = d.BufferFrames;
        info.Fallback = d.Fallback;
        info.AheadFrames = d.AheadFrames;
    }
    return info;
}

} // namespace

bool PlaySound(const void* image, std::size_t size, std::uint32_t flags) {
    std::vector<std::unique_ptr<Sound>> done;
    // A stop passes real as true so that MakeCurrent posts it to the feed; it neither opens a
    // device nor checks for exit.
    if (image == nullptr) {
        Lock lock(Device().Mutex());
        CollectRetired(done);
        MakeCurrent(nullptr, true, 0, done);
        return true;
    }
    // Taken before the conversion, so the time spent converting counts towards both the opening
    // deadline and the let-go time.
    const Clock::time_point start = Clock::now();
    std::unique_ptr<Sound> sound = MakeSound(image, size, flags);
    if (!sound) {
        return false;
    }
    // 48000 frames give 48000 * 1000000000 / 96000 = 500000000 ns, half a second. The cast keeps
    // the product in 64 bits.
    const auto length = std::chrono::nanoseconds(static_cast<std::int64_t>(sound->Frames) *
                                                 1'000'000'000 / DeviceRate);
    const bool wait = (flags & (SND_ASYNC | SND_LOOP)) == 0;
    // With the slack of 2 * 1440 frames, 30 ms, a half-second sound is let go 530 ms after start.
    const Clock::time_point letGo = start + length + SyncSlack;
    std::uint64_t serial = 0;
    bool real = false;
    {
        Lock lock(Device().Mutex());
        if (Device().Exiting()) {
            return false;
        }
        CollectRetired(done);
        real = Device().Acquire(lock, start + OpenDeadline);
        // Tested after Acquire, so even an image without a whole frame opens the output before it
        // stops the current sound.
        if (sound->Frames == 0) {
            MakeCurrent(nullptr, true, 0, done);
            return true;
        }
        // Counted from now rather than from start, so that time spent waiting for a device does
        // not shorten a silent play.
        const std::int64_t silentEnd =
            sound->Loop ? std::numeric_limits<std::int64_t>::max() : NowNs() + length.count();
        // Set before the sound is posted, because the callback reads LetGoNs without a lock.
        // Asynchronous and looped sounds keep the maximum and are never let go.
        if (wait) {
            sound->LetGoNs =
                std::chrono::duration_cast<std::chrono::nanoseconds>(letGo.time_since_epoch())
                    .count();
        }
        serial = MakeCurrent(std::move(sound), real, silentEnd, done);
    }
    // Frees the old sounds before the wait, so their memory is not held for the length of the new
    // one.
    done.clear();
    if (wait) {
        const Clock::time_point deadline =
            real ? letGo : Clock::time_point(std::chrono::nanoseconds(Plays().SilentEndNs.load()));
        WaitForRelease(serial, deadline);
    }
    return true;
}

std::uint64_t StartStream() {
    const Clock::time_point start = Clock::now();
    auto sound = std::unique_ptr<Sound>(new (std::nothrow) Sound);
    if (!sound) {
        return 0;
    }
    try {
        // The ring gets its full size here and is never resized, since the callback indexes it
        // while the feeder writes other slots.
        sound->Chunks.resize(StreamSlots);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    sound->Stream = true;
    std::vector<std::unique_ptr<Sound>> done;
    Lock lock(Device().Mutex());
    if (Device().Exiting()) {
        return 0;
    }
    CollectRetired(done);
    // Unlike PlaySound, which goes on silently, a stream is not started without a device, and the
    // current sound is left alone.
    if (!Device().Acquire(lock, start + OpenDeadline)) {
        return 0;
    }
    return MakeCurrent(std::move(sound), true, 0, done);
}

bool AppendToStream(std::uint64_t serial, const std::int16_t* samples, std::size_t frames) {
    std::vector<std::int16_t> chunk;
    std::vector<std::vector<std::int16_t>> finished;
    // Both allocations are made before the lock is taken. The reserve covers a full ring, so the
    // loop below moves chunks out without allocating.
    try {
        chunk.assign(samples, samples + frames * DeviceChannels);
        finished.reserve(StreamSlots);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<std::unique_ptr<Sound>> done;
    Lock lock(Device().Mutex());
    CollectRetired(done);
    if (!StreamIsCurrent(serial)) {
        return false;
    }
    Sound& sound = *Plays().Stream;
    // Chunks the callback is done with are freed here, never by it.
    const std::size_t head = sound.Head.load(std::memory_order_acquire);
    // With FreedBelow at 3 and Head at 5, chunks 3 and 4 are moved out, to be destroyed after the
    // lock is released. Doing this first makes their slots count as free in the test below.
    for (; sound.FreedBelow < head; ++sound.FreedBelow) {
        finished.push_back(std::move(sound.Chunks[sound.FreedBelow % StreamSlots]));
    }
    const std::size_t tail = sound.Tail.load(std::memory_order_relaxed);
    // With tail at 1030 and FreedBelow at 6, all 1024 slots are in use and the chunk is refused;
    // writing it would overwrite one the callback has yet to take.
    if (sound.Ended.load() || tail - sound.FreedBelow >= StreamSlots) {
        return false;
    }
    // An empty append succeeds but puts no chunk in the ring.
    if (frames > 0) {
        sound.Chunks[tail % StreamSlots] = std::move(chunk);
        sound.Appended.fetch_add(frames, std::memory_order_relaxed);
        // Published last, with release: once the callback sees the new tail, the chunk is in its
        // slot.
        sound.Tail.store(tail + 1, std::memory_order_release);
    }
    Device().Touch();
    return true;
}

void EndStream(std::uint64_t serial) {
    Lock lock(Device().Mutex());
    if (StreamIsCurrent(serial)) {
        // The lock keeps this from falling in the middle of an append. CopyStream reads Ended and
        // then Tail again, so a chunk queued just before the end is still played.
        Plays().Stream->Ended.store(true, std::memory_order_release);
    }
}

std::size_t StreamFramesQueued(std::uint64_t serial) {
    Lock lock(Device().Mutex());
    if (!StreamIsCurrent(serial)) {
        return 0;
    }
    // The lock keeps Appended still while StreamTaken may grow, and the callback takes only what
    // was appended, so the difference cannot go below zero.
    return static_cast<std::size_t>(Plays().Stream->Appended.load(std::memory_order_acquire) -
                                    Plays().Stream->StreamTaken.load(std::memory_order_acquire));
}

std::uint64_t StreamFramesTaken(std::uint64_t serial) {
    {
        Lock lock(Device().Mutex());
        if (StreamIsCurrent(serial)) {
            return Plays().Stream->StreamTaken.load(std::memory_order_acquire);
        }
    }
    // Once the stream is no longer current, its count comes from the play history; a serial not
    // found there gives 0.
    const std::optional<PlayRecord> record = Device().Ledger().History().Find(serial);
    return record ? record->FramesTaken : 0;
}

SoundStream SoundStream::Start() {
    return SoundStream(StartStream());
}

// Leaves the other object with serial 0, so its destructor does not stop the stream that has moved
// here.
SoundStream::SoundStream(SoundStream&& other) noexcept : FSerial(std::exchange(other.FSerial, 0)) {}

SoundStream& SoundStream::operator=(SoundStream&& other) noexcept {
    // Without this test, assigning an object to itself would stop its stream and lose the serial.
    if (this != &other) {
        Stop();
        FSerial = std::exchange(other.FSerial, 0);
    }
    return *this;
}

SoundStream::~SoundStream() {
    Stop();
}

bool SoundStream::Append(const std::int16_t* samples, std::size_t frames) const {
    return AppendToStream(FSerial, samples, frames);
}

void SoundStream::End() const {
    EndStream(FSerial);
}

std::size_t SoundStream::FramesQueued() const {
    return StreamFramesQueued(FSerial);
}

std::uint64_t SoundStream::FramesTaken() const {
    return StreamFramesTaken(FSerial);
}

void SoundStream::Stop() {
    // The test for 0 matters before any play, when LastPlaySerial is 0 too and would match an
    // invalid object.
    if (FSerial != 0 && LastPlaySerial() == FSerial) {
        PlaySound(nullptr, 0, 0);
    }
    FSerial = 0;
}

bool IsSoundPlaying() {
    const std::uint64_t serial = Device().Current.load(std::memory_order_acquire);
    if (serial == 0) {
        return false;
    }
    // Serial 0 has been ruled out above, so the 0 that SilentSerial holds for a real play cannot
    // match here.
    if (serial == Plays().SilentSerial.load(std::memory_order_acquire)) {
        return NowNs() < Plays().SilentEndNs.load(std::memory_order_acquire);
    }
    // A real sound counts as playing until it is released or its let-go time comes, whichever is
    // first.
    return Device().Ledger().ReleasedSerial() < serial &&
           NowNs() < Plays().LetGoNs.load(std::memory_order_acquire);
}

SoundAvailability GetSoundAvailability() {
    return Device().Availability();
}

OutputInfo OpenSoundOutput() {
    Lock lock(Device().Mutex());
    // The result is not needed: Describe reports whether a device is open.
    Device().Acquire(lock, Clock::now() + OpenDeadline);
    return Describe();
}

OutputInfo GetOutputInfo() {
    Lock lock(Device().Mutex());
    return Describe();
}

void CloseSoundOutput() {
    std::vector<std::unique_ptr<Sound>> done;
    Lock lock(Device().Mutex());
    CollectRetired(done);
    // The stop is posted before closing, so the feed drops what may be cut, while a sound already
    // released or let go stays queued to play out. Close gets ten seconds at most.
    MakeCurrent(nullptr, true, 0, done);
    Device().Close(lock, Clock::now() + 10s, false);
}

PlaybackClock GetPlaybackClock() {
    return Device().Ledger().Clock();
}

std::vector<PlayRecord> RecentPlays() {
    return Device().Ledger().History().Recent();
}

std::optional<PlayRecord> FindPlay(std::uint64_t serial) {
    return Device().Ledger().History().Find(serial);
}

std::uint64_t LastPlaySerial() {
    return Plays().LastSerial.load();
}

} // namespace platform
