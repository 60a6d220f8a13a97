#pragma once
// For tests and benchmarks only: what the sound output is, what it has played, and a way to
// start it afresh. Device frames and times are those of PlayRecord.h.

#include "PlayRecord.h"
#include "SoundOutput.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct OutputInfo {
    bool Open = false;     // a device is open (the fields below describe it)
    bool Paused = false;   // no device is open because nothing has played for a while
    std::string Driver;    // SDL's audio driver: "pulseaudio", "alsa", "disk", "dummy" ...
    int Rate = 0;          // frames per second the callback produces
    int Channels = 0;      // interleaved, left first
    int BufferFrames = 0;  // frames per callback
    bool Fallback = false; // no device could be opened and the silent dummy driver stands in
    int AheadFrames = 0;   // frames a sound server is asked to hold ahead of its sink (0: none)
};

// Opens the output if it is not open yet (as a play would) and describes it.
OutputInfo OpenSoundOutput();
// Describes the output without opening it.
OutputInfo GetOutputInfo();
// Ends the sound in progress, lets what was played be heard, closes the device and quits SDL's
// audio; the next play opens it again, counting device frames from 0 and with an empty history.
// The process does the same at exit.
void CloseSoundOutput();

PlaybackClock GetPlaybackClock();

// The records of the latest PlayHistorySize plays that reached the callback, oldest first.
std::vector<PlayRecord> RecentPlays();
// The record of the play numbered serial, if it is still among the recent ones.
std::optional<PlayRecord> FindPlay(std::uint64_t serial);

// For tests of callers: false makes device 0 report a single level for both channels (no
// WAVECAPS_LRVOLUME). Its volume word then reads back with only the low 16 bits, and that level
// scales both channels. The device starts with separate levels.
void SetDeviceHasSeparateLevels(bool separate);

} // namespace platform
