#pragma once
// The process-wide sound output: plays one WAV image at a time from memory, and holds the
// device volume. It opens the audio device on first use and keeps it open; when no device can be
// opened it falls back to SDL's "dummy" driver, so that timing still behaves, and says so once
// on standard error.

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr std::uint32_t SND_SYNC = 0x0000;   // return when the sound has finished
inline constexpr std::uint32_t SND_ASYNC = 0x0001;  // return at once; the sound plays on
inline constexpr std::uint32_t SND_MEMORY = 0x0004; // the sound is a WAV image in memory
inline constexpr std::uint32_t SND_LOOP = 0x0008;   // repeat until stopped (with SND_ASYNC)

// Plays the RIFF/WAVE PCM image of size bytes at image (8 or 16 bit, mono or stereo, any rate),
// replacing whatever sound the process is playing; a null image stops the sound in progress.
// The image is converted to the device's format and copied before the call returns, so the
// caller may free it at once. With SND_SYNC the call returns when the output has taken the
// sound's last frame; with SND_ASYNC it returns at once; with SND_LOOP the sound repeats until it
// is stopped or replaced. Returns false when the image is not a PCM WAV image that the output
// understands; nothing plays then.
bool PlaySound(const void* image, std::size_t size, std::uint32_t flags);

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
