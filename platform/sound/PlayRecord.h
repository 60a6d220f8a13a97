#pragma once
// What the audio callback counts: its own clock and the record of each play. Device frames are
// the frames the callback produced, counted from 0 when the output first opened (reopening after
// a pause or a lost device goes on counting). Times are std::chrono::steady_clock in nanoseconds
// since its epoch.

#include <cstddef>
#include <cstdint>

namespace platform {

struct PlaybackClock {
    std::uint64_t FramesTaken = 0;   // device frames produced
    std::uint64_t Callbacks = 0;     // buffers produced
    std::int64_t LastCallbackNs = 0; // when the latest buffer was produced; 0 before the first
};

// What became of one play, as the callback saw it. A sound that was replaced or stopped before
// the callback took any of its frames leaves no record.
struct PlayRecord {
    std::uint64_t Serial = 0;      // the play's number (LastPlaySerial right after the play)
    std::uint64_t FrameCount = 0;  // the sound's length in device frames
    std::uint64_t FirstFrame = 0;  // device frame that carried the sound's first frame
    std::uint64_t LastFrame = 0;   // device frame that carried the latest of its frames so far
    std::uint64_t FramesTaken = 0; // its frames taken so far, repeats included
    std::int64_t SubmittedNs = 0;  // when the play handed the converted sound to the callback
    std::int64_t FirstTakenNs = 0; // when the callback took its first frame
    bool Looped = false;
    bool Finished = false; // the last frame of a sound that does not loop has been taken
};

inline constexpr std::size_t PlayHistorySize = 256;

} // namespace platform
