#pragma once
// One sound in the device format, as a play hands it to the audio callback: either a whole
// converted image, or a stream whose frames are queued while it plays.

#include "PlayRecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace platform {

// Chunks a stream may hold queued at once; a feeder keeps a few steps ahead, far fewer.
inline constexpr std::size_t kStreamSlots = 1024;

struct Sound {
    // Set by the play before the sound is handed over, read-only after.
    std::vector<std::int16_t> samples; // interleaved left, right (a whole sound)
    std::size_t frames = 0;            // a whole sound's length
    bool loop = false;
    bool stream = false;
    // From this time on (steady clock, nanoseconds) the sound is let go: its synchronous play
    // has returned, so nothing that follows cuts it; it plays out whole, and later sounds queue
    // behind it. Never, for a sound that no play waits for.
    std::int64_t letGoNs = std::numeric_limits<std::int64_t>::max();

    // The callback's own: where it stands in the sound.
    std::size_t position = 0; // next frame of a whole sound
    bool started = false;
    bool released = false; // what remains fits in the next buffer: the play may return
    bool finished = false; // the last frame has been taken
    PlayRecord record;

    // A stream's queue, a ring of chunks with one producer (the feeding thread) and one consumer
    // (the callback). The producer writes the slot at tail and then publishes tail; the callback
    // takes from head and publishes head; the producer frees the chunks below head. The callback
    // never frees.
    std::vector<std::vector<std::int16_t>> chunks;
    std::atomic<std::size_t> head{0};
    std::atomic<std::size_t> tail{0};
    std::atomic<bool> ended{false};            // no more frames will come
    std::atomic<std::uint64_t> appended{0};    // frames queued so far
    std::atomic<std::uint64_t> streamTaken{0}; // frames the callback has taken so far
    std::size_t freedBelow = 0;                // the producer's: chunks below this are freed
    std::size_t chunkPosition = 0;             // the callback's: next frame of the head chunk

    Sound* queueNext = nullptr;   // link in the queue of sounds that wait to be played
    Sound* retiredNext = nullptr; // link in the callback's list of sounds it is done with
};

} // namespace platform
