#include "PlayHistory.h"

#include <limits>
#include <thread>

namespace platform {

namespace {

constexpr std::uint8_t Looped = 1;
constexpr std::uint8_t Finished = 2;
constexpr auto Relaxed = std::memory_order_relaxed;
constexpr auto Release = std::memory_order_release;
constexpr auto Acquire = std::memory_order_acquire;

} // namespace

void PlayHistory::Write(Slot& slot, std::uint64_t index, const PlayRecord& record) {
    const std::uint32_t sequence = slot.Sequence.load(Relaxed);
    // Release stores of the fields keep the odd sequence ahead of each of them, and acquire
    // loads in Read keep the second sequence load behind them: a reader that saw any new field
    // sees the sequence changed. (No fences, which the thread sanitizer cannot follow.)
    slot.Sequence.store(sequence + 1, Relaxed);
    slot.Index.store(index, Release);
    slot.Serial.store(record.Serial, Release);
    slot.FrameCount.store(record.FrameCount, Release);
    slot.FirstFrame.store(record.FirstFrame, Release);
    slot.LastFrame.store(record.LastFrame, Release);
    slot.FramesTaken.store(record.FramesTaken, Release);
    slot.SubmittedNs.store(record.SubmittedNs, Release);
    slot.FirstTakenNs.store(record.FirstTakenNs, Release);
    slot.Flags.store(
        static_cast<std::uint8_t>((record.Looped ? Looped : 0) | (record.Finished ? Finished : 0)),
        Release);
    slot.Sequence.store(sequence + 2, std::memory_order_release);
}

std::optional<PlayRecord> PlayHistory::Read(const Slot& slot, std::uint64_t index) {
    for (int tries = 1;; ++tries) {
        // The writer never blocks, but it may be descheduled in the middle of a write.
        if (tries % 64 == 0) {
            std::this_thread::yield();
        }
        const std::uint32_t before = slot.Sequence.load(std::memory_order_acquire);
        if (before & 1) {
            continue;
        }
        PlayRecord record;
        const std::uint64_t held = slot.Index.load(Acquire);
        record.Serial = slot.Serial.load(Acquire);
        record.FrameCount = slot.FrameCount.load(Acquire);
        record.FirstFrame = slot.FirstFrame.load(Acquire);
        record.LastFrame = slot.LastFrame.load(Acquire);
        record.FramesTaken = slot.FramesTaken.load(Acquire);
        record.SubmittedNs = slot.SubmittedNs.load(Acquire);
        record.FirstTakenNs = slot.FirstTakenNs.load(Acquire);
        const std::uint8_t flags = slot.Flags.load(Acquire);
        if (slot.Sequence.load(Relaxed) != before) {
            continue;
        }
        if (held != index) {
            return std::nullopt; // overwritten by a newer record meanwhile
        }
        record.Looped = (flags & Looped) != 0;
        record.Finished = (flags & Finished) != 0;
        return record;
    }
}

void PlayHistory::Begin(const PlayRecord& record) {
    const std::uint64_t index = FCount.load(Relaxed);
    Write(FSlots[index % FSlots.size()], index, record);
    FCount.store(index + 1, std::memory_order_release);
}

void PlayHistory::Update(const PlayRecord& record) {
    const std::uint64_t count = FCount.load(Relaxed);
    if (count > 0) {
        Write(FSlots[(count - 1) % FSlots.size()], count - 1, record);
    }
}

void PlayHistory::Clear() {
    // Through the sequence lock, as any write: a reader meanwhile retries rather than taking
    // half of an old record. No index is ever this one, so a cleared slot holds no record.
    for (Slot& slot : FSlots) {
        Write(slot, std::numeric_limits<std::uint64_t>::max(), PlayRecord{});
    }
    FCount.store(0, std::memory_order_release);
}

std::vector<PlayRecord> PlayHistory::Recent() const {
    const std::uint64_t count = FCount.load(std::memory_order_acquire);
    const std::uint64_t first = count > FSlots.size() ? count - FSlots.size() : 0;
    std::vector<PlayRecord> records;
    records.reserve(count - first);
    for (std::uint64_t index = first; index < count; ++index) {
        if (auto record = Read(FSlots[index % FSlots.size()], index)) {
            records.push_back(*record);
        }
    }
    return records;
}

std::optional<PlayRecord> PlayHistory::Find(std::uint64_t serial) const {
    for (const PlayRecord& record : Recent()) {
        if (record.Serial == serial) {
            return record;
        }
    }
    return std::nullopt;
}

} // namespace platform
