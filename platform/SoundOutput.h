#pragma once
// The process-wide sound output: plays one WAV image at a time from memory, and holds the
// device volume. It opens the audio device on first use and keeps it open; when no device can be
// opened it falls back to SDL's "dummy" driver, so that timing still behaves, and says so once
// on standard error.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t SND_SYNC = 0x0000;   // return when the sound has finished
inline constexpr std::uint32_t SND_ASYNC = 0x0001;  // return at once; the sound plays on
inline constexpr std::uint32_t SND_MEMORY = 0x0004; // the sound is a WAV image in memory
inline constexpr std::uint32_t SND_LOOP = 0x0008;   // repeat until stopped (with SND_ASYNC)

// The device format: signed 16-bit samples, two interleaved channels (left first), 96000 frames
// a second, handed to the device in buffers of 480 frames (5 ms). SDL converts to the hardware if
// needed. Tones last whole multiples of 5 ms (the editor's notes are 100 ms), so a synchronous note
// ends exactly at a buffer boundary and the next one starts in the very next buffer, with no gap.
inline constexpr int kDeviceRate = 96000;
inline constexpr int kDeviceChannels = 2;
inline constexpr int kDeviceBufferFrames = 480;

// Plays the RIFF/WAVE PCM image of size bytes at image (8 or 16 bit, mono or stereo, any rate),
// replacing whatever sound the process is playing; a null image stops the sound in progress and
// returns true. The image is always taken from memory, SND_MEMORY or not. It is converted to the
// device's format and copied before the call returns, so the caller may free it at once. With
// SND_SYNC the call returns when the output has taken the sound's last frame, so that a following
// play starts in the next device buffer, or earlier when another thread replaces or stops the
// sound; with SND_ASYNC it returns at once; with SND_LOOP, with or without SND_ASYNC, it returns
// at once and the sound repeats until it is stopped or replaced. An image with no whole frame
// stops the sound in progress and plays nothing. Returns false, and leaves the sound in progress
// alone, when the image is not a PCM WAV image that the output understands (see WaveParser.h)
// or there is no memory for it; and once the process has begun to exit.
bool PlaySound(const void* image, std::size_t size, std::uint32_t flags);

// A stream: a sound that is fed while it plays, for sound made as it goes (a song step by step).
// StartStream replaces whatever sound the process is playing with an empty stream and returns
// its play number (0 when no output could be opened, or once the process has begun to exit).
// AppendToStream queues frames of the device format (kDeviceChannels interleaved signed 16-bit
// samples at kDeviceRate, copied before it returns); they follow what was queued before with no
// gap, and the device plays silence while the queue is empty. It returns false, and queues
// nothing, once the stream is no longer the current sound (stopped or replaced by another play).
// EndStream marks the stream complete: it finishes once its queued frames have been taken.
// The play's record (FindPlay) counts its frames taken, which is the stream's clock; a stop is
// PlaySound(nullptr, 0, 0), as for any sound.
std::uint64_t StartStream();
bool AppendToStream(std::uint64_t serial, const std::int16_t* samples, std::size_t frames);
void EndStream(std::uint64_t serial);
// Frames queued to the stream serial and not yet taken by the device; 0 once it is not current.
std::size_t StreamFramesQueued(std::uint64_t serial);

// True from a play until the output has taken the sound's last frame (never, for a looped sound,
// until it is stopped or replaced).
bool IsSoundPlaying();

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

// Exists for tests of callers: false makes device 0 report a single level for both channels (no
// WAVECAPS_LRVOLUME). Its volume word then reads back with only the low 16 bits, and that level
// scales both channels. The device starts with separate levels.
void SetDeviceHasSeparateLevels(bool separate);

// The rest is for tests and benchmarks: what the output is, and what it has played. Device frames
// are the frames the callback produced, counted from 0 when the device opened (SDL may send a few
// buffers of silence of its own before the first callback; they are not counted). Times are
// std::chrono::steady_clock in nanoseconds since its epoch.

struct OutputInfo {
    bool open = false;     // the device is open (the fields below describe it)
    std::string driver;    // SDL's audio driver: "pulseaudio", "alsa", "disk", "dummy" ...
    int rate = 0;          // frames per second the callback produces
    int channels = 0;      // interleaved, left first
    int bufferFrames = 0;  // frames per callback
    bool fallback = false; // no device could be opened and the silent dummy driver stands in
};

// Opens the output if it is not open yet (as the first play would) and describes it.
OutputInfo OpenSoundOutput();
// Describes the output without opening it.
OutputInfo GetOutputInfo();
// Ends the sound in progress, closes the device and quits SDL's audio; the next play opens it
// again, counting device frames from 0 and with an empty history. The process runs this at exit.
void CloseSoundOutput();

// The callback's own clock.
struct PlaybackClock {
    std::uint64_t framesTaken = 0;   // device frames produced since the device opened
    std::uint64_t callbacks = 0;     // buffers produced since the device opened
    std::int64_t lastCallbackNs = 0; // when the latest buffer was produced; 0 before the first
};
PlaybackClock GetPlaybackClock();

// What became of one play, as the callback saw it. A sound that was replaced or stopped before
// the callback took any of its frames leaves no record.
struct PlayRecord {
    std::uint64_t serial = 0;      // the play's number (LastPlaySerial right after the play)
    std::uint64_t frameCount = 0;  // the sound's length in device frames
    std::uint64_t firstFrame = 0;  // device frame that carried the sound's first frame
    std::uint64_t lastFrame = 0;   // device frame that carried the latest of its frames so far
    std::uint64_t framesTaken = 0; // its frames taken so far, repeats included
    std::int64_t submittedNs = 0;  // when the play handed the converted sound to the callback
    std::int64_t firstTakenNs = 0; // when the callback took its first frame
    bool looped = false;
    bool finished = false; // the last frame of a sound that does not loop has been taken
};

inline constexpr std::size_t kPlayHistorySize = 256;

// The records of the latest kPlayHistorySize plays that reached the callback, oldest first.
std::vector<PlayRecord> RecentPlays();
// The record of the play numbered serial, if it is still among the recent ones.
std::optional<PlayRecord> FindPlay(std::uint64_t serial);
// The number given to the latest play that was handed to the callback; 0 before any. Plays are
// numbered 1, 2, 3 ... for the whole process.
std::uint64_t LastPlaySerial();

} // namespace platform
