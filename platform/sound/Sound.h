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
inline constexpr std::size_t StreamSlots = 1024;

struct Sound {
    // Set by the play before the sound is handed over, read-only after.
    std::vector<std::int16_t> Samples; // interleaved left, right (a whole sound)
    std::size_t Frames = 0;            // a whole sound's length
    bool Loop = false;
    bool Stream = false;
    // From this time on (steady clock, nanoseconds) the sound is let go: its synchronous play
    // has returned, so nothing that follows cuts it; it plays out whole, and later sounds queue
    // behind it. Never, for a sound that no play waits for.
    std::int64_t LetGoNs = std::numeric_limits<std::int64_t>::max();

    // The callback's own: where it stands in the sound.
    std::size_t Position = 0; // next frame of a whole sound
    bool Started = false;
    bool Released = false; // what remains fits in the next buffer: the play may return
    bool Finished = false; // the last frame has been taken
    PlayRecord Record;

    // A stream's queue, a ring of chunks with one producer (the feeding thread) and one consumer
    // (the callback). The producer writes the slot at tail and then publishes tail; the callback
    // takes from head and publishes head; the producer frees the chunks below head. The callback
    // never frees.
    std::vector<std::vector<std::int16_t>> Chunks;
    std::atomic<std::size_t> Head{0};
    std::atomic<std::size_t> Tail{0};
    std::atomic<bool> Ended{false};            // no more frames will come
    std::atomic<std::uint64_t> Appended{0};    // frames queued so far
    std::atomic<std::uint64_t> StreamTaken{0}; // frames the callback has taken so far
    std::size_t FreedBelow = 0;                // the producer's: chunks below this are freed
    std::size_t ChunkPosition = 0;             // the callback's: next frame of the head chunk

    Sound* QueueNext = nullptr;   // link in the queue of sounds that wait to be played
    Sound* RetiredNext = nullptr; // link in the callback's list of sounds it is done with
};

} // namespace platform
