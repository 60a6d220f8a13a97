#pragma once
// The record of the latest plays, written by the audio callback alone and read by any thread
// without a lock: each slot is a sequence lock, so the callback never waits and a reader retries
// the rare read that overlapped a write.

#include "PlayRecord.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class PlayHistory {
  public:
    // Callback side. Begin takes a new slot for a sound whose first frame is being taken (the
    // oldest record goes); Update rewrites the newest one.
    void Begin(const PlayRecord& record);
    void Update(const PlayRecord& record);

    // Forgets every record; only while no callback runs.
    void Clear();

    std::vector<PlayRecord> Recent() const;
    std::optional<PlayRecord> Find(std::uint64_t serial) const;

  private:
    struct Slot {
        std::atomic<std::uint32_t> Sequence{0}; // odd while a write is in progress
        std::atomic<std::uint64_t> Index{0};    // which record (0, 1, 2 ...) the slot holds
        std::atomic<std::uint64_t> Serial{0};
        std::atomic<std::uint64_t> FrameCount{0};
        std::atomic<std::uint64_t> FirstFrame{0};
        std::atomic<std::uint64_t> LastFrame{0};
        std::atomic<std::uint64_t> FramesTaken{0};
        std::atomic<std::int64_t> SubmittedNs{0};
        std::atomic<std::int64_t> FirstTakenNs{0};
        std::atomic<std::uint8_t> Flags{0};
    };

    static void Write(Slot& slot, std::uint64_t index, const PlayRecord& record);
    static std::optional<PlayRecord> Read(const Slot& slot, std::uint64_t index);

    std::array<Slot, PlayHistorySize> FSlots;
    std::atomic<std::uint64_t> FCount{0}; // records ever begun since the last Clear
};

} // namespace platform
