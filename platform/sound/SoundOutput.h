#pragma once
// The process-wide sound output: plays one WAV image at a time from memory, and holds the
// device volume. It opens the audio device at the first play, pauses it (closing it, so the
// sound server may rest) after about a second with nothing to play, and opens it again at the
// next play; a device that is lost (the server gone or without a sink, the device removed, the
// server not answering for two seconds, or taking nothing for several seconds while sound waits)
// gives what it plays to SDL's silent "dummy" driver, which goes on with it in time, and a sound
// server that comes back takes it over again by itself within moments; a server that is merely
// slow, taking sound late or in bursts, keeps its stream. When no real device can be opened at a
// play, the same silent fallback stands in, so that timing still behaves, says so once on standard
// error, and the real device is tried again at later plays, at most once a second. No call here
// waits on the sound server without a deadline.

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr std::uint32_t SND_SYNC = 0x0000;   // return when the sound has finished
inline constexpr std::uint32_t SND_ASYNC = 0x0001;  // return at once; the sound plays on
inline constexpr std::uint32_t SND_MEMORY = 0x0004; // the sound is a WAV image in memory
inline constexpr std::uint32_t SND_LOOP = 0x0008;   // repeat until stopped (with SND_ASYNC)

// The device format: signed 16-bit samples, two interleaved channels (left first), 96000 frames
// a second, handed to a real device in buffers of 1440 frames (15 ms). SDL converts to the
// hardware if needed. The buffer is large enough for a sound server on a machine with every core
// busy to be fed in time (10 ms buffers were not always), and small enough that a play is heard
// within 30 ms. SDL's silent and file drivers ("dummy", "disk") wait a whole number of
// milliseconds per buffer and run slow with buffers over 1024 frames, so they get 960 (10 ms).
inline constexpr int DeviceRate = 96000;
inline constexpr int DeviceChannels = 2;
inline constexpr int DeviceBufferFrames = 1440;
inline constexpr int PacedBufferFrames = 960;

// Plays the RIFF/WAVE PCM image of size bytes at image (8 or 16 bit, mono or stereo, any rate),
// replacing whatever sound the process is playing; a null image stops the sound in progress and
// returns true. The image is always taken from memory, SND_MEMORY or not. It is converted to the
// device's format and copied before the call returns, so the caller may free it at once.
//
// With SND_SYNC the call returns when the rest of the sound fills less than the next device
// buffer (or, for a sound that ends on a buffer's end, when its last frame has been taken), and
// at the latest when the sound's length and two device buffers have passed since the call,
// whatever the sound server does: the window never waits for a server that takes sound late or
// in bursts. Once the call has returned the sound always plays out whole, and a play or stop
// that follows (from any thread) queues behind it and starts right after its last frame, so
// synchronous sounds follow each other in order with no gap, however far the server lags. It
// returns earlier when another thread replaces or stops the sound. With SND_ASYNC it returns at
// once; with SND_LOOP, with or without SND_ASYNC, it returns at once and the sound repeats until
// it is stopped or replaced. Without a device in time (the server does not answer) the play is
// silent but keeps its timing.
//
// An image with no whole frame stops the sound in progress and plays nothing. Returns false, and
// leaves the sound in progress alone, when the image is not a PCM WAV image that the output
// understands (see WaveParser.h) or there is no memory for it; and once the process has begun
// to exit. At exit, what has been played is heard out before the device closes, as long as the
// server goes on taking it (a few seconds at most for a server that takes nothing).
bool PlaySound(const void* image, std::size_t size, std::uint32_t flags);

// A stream: a sound that is fed while it plays, for sound made as it goes (a song step by step).
// StartStream replaces whatever sound the process is playing with an empty stream and returns
// its play number (0 when no output could be opened in time, or once the process has begun to
// exit). AppendToStream queues frames of the device format (kDeviceChannels interleaved signed
// 16-bit samples at kDeviceRate, copied before it returns); they follow what was queued before
// with no gap, and the device plays silence while the queue is empty. It returns false, and
// queues nothing, once the stream is no longer the current sound (stopped or replaced by another
// play, or its device lost). EndStream marks the stream complete: it finishes once its queued
// frames have been taken. A stop is PlaySound(nullptr, 0, 0), as for any sound.
std::uint64_t StartStream();
bool AppendToStream(std::uint64_t serial, const std::int16_t* samples, std::size_t frames);
void EndStream(std::uint64_t serial);
// Frames queued to the stream serial and not yet taken by the device; 0 once it is not current.
std::size_t StreamFramesQueued(std::uint64_t serial);
// Frames of the stream serial that the device has taken so far: the stream's clock, in device
// frames from its start. It stops growing once the stream is stopped or replaced.
std::uint64_t StreamFramesTaken(std::uint64_t serial);

// A stream as an object, for a player that holds one: Start makes it (invalid when StartStream
// gave 0), the members forward to the calls above, and it is stopped, queued frames and all, by
// Stop or when it is destroyed, if it is still the process's latest play (a stream replaced by
// another play is left alone). Move-only.
class SoundStream {
  public:
    SoundStream() = default;
    static SoundStream Start();
    SoundStream(SoundStream&& other) noexcept;
    SoundStream& operator=(SoundStream&& other) noexcept;
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;
    ~SoundStream();

    bool Valid() const { return FSerial != 0; }
    std::uint64_t Serial() const { return FSerial; }
    bool Append(const std::int16_t* samples, std::size_t frames) const;
    void End() const;
    std::size_t FramesQueued() const;
    std::uint64_t FramesTaken() const;
    // Stops the sound if this stream is still the latest play, and leaves this object invalid.
    void Stop();
    // Leaves this object invalid without touching the sound: for a stream that has ended by
    // itself or been replaced by a later play.
    void Forget() { FSerial = 0; }

  private:
    explicit SoundStream(std::uint64_t serial) : FSerial(serial) {}
    std::uint64_t FSerial = 0;
};

// The number given to the latest play or stream; 0 before any. Plays are numbered 1, 2, 3 ... for
// the whole process, so a caller can tell whether its own play is still the latest one.
std::uint64_t LastPlaySerial();

// True from a play until its synchronous play would return (see PlaySound); never, for a looped
// sound, until it is stopped or replaced.
bool IsSoundPlaying();

// Whether what the output plays is heard. Untried until a play has opened the output (or failed
// to); Real while a real device plays, or is paused for want of sound; Silent while the output
// stands in with the silent fallback, has lost its device, or cannot reach the sound server in
// time. Any thread may ask at any time; it never waits.
enum class SoundAvailability { Untried, Real, Silent };
SoundAvailability GetSoundAvailability();

// The device's capabilities, as much of them as the tone generator reads.
struct WAVEOUTCAPS {
    std::uint32_t dwSupport = 0;
};
inline constexpr std::uint32_t WAVECAPS_VOLUME = 0x0004;
inline constexpr std::uint32_t WAVECAPS_LRVOLUME = 0x0008; // separate left and right levels

// Device volume word: left level in the low 16 bits, right in the high 16 bits, 0xFFFF is full.
// The levels scale what the output plays. Results are 0 for success, non-zero for an unknown
// device (only device 0 exists).
std::uint32_t waveOutGetDevCaps(std::uint32_t device, WAVEOUTCAPS& caps);
std::uint32_t waveOutGetVolume(std::uint32_t device, std::uint32_t& volume);
std::uint32_t waveOutSetVolume(std::uint32_t device, std::uint32_t volume);

} // namespace platform
