#include "PlayHistory.h"

#include <limits>
#include <thread>

namespace platform {

namespace {

constexpr std::uint8_t kLooped = 1;
constexpr std::uint8_t kFinished = 2;
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kRelease = std::memory_order_release;
constexpr auto kAcquire = std::memory_order_acquire;

} // namespace

void PlayHistory::Write(Slot& slot, std::uint64_t index, const PlayRecord& record) {
    const std::uint32_t sequence = slot.sequence.load(kRelaxed);
    // Release stores of the fields keep the odd sequence ahead of each of them, and acquire
    // loads in Read keep the second sequence load behind them: a reader that saw any new field
    // sees the sequence changed. (No fences, which the thread sanitizer cannot follow.)
    slot.sequence.store(sequence + 1, kRelaxed);
    slot.index.store(index, kRelease);
    slot.serial.store(record.serial, kRelease);
    slot.frameCount.store(record.frameCount, kRelease);
    slot.firstFrame.store(record.firstFrame, kRelease);
    slot.lastFrame.store(record.lastFrame, kRelease);
    slot.framesTaken.store(record.framesTaken, kRelease);
    slot.submittedNs.store(record.submittedNs, kRelease);
    slot.firstTakenNs.store(record.firstTakenNs, kRelease);
    slot.flags.store(static_cast<std::uint8_t>((record.looped ? kLooped : 0) |
                                               (record.finished ? kFinished : 0)),
                     kRelease);
    slot.sequence.store(sequence + 2, std::memory_order_release);
}

std::optional<PlayRecord> PlayHistory::Read(const Slot& slot, std::uint64_t index) {
    for (int tries = 1;; ++tries) {
        // The writer never blocks, but it may be descheduled in the middle of a write.
        if (tries % 64 == 0) {
            std::this_thread::yield();
        }
        const std::uint32_t before = slot.sequence.load(std::memory_order_acquire);
        if (before & 1) {
            continue;
        }
        PlayRecord record;
        const std::uint64_t held = slot.index.load(kAcquire);
        record.serial = slot.serial.load(kAcquire);
        record.frameCount = slot.frameCount.load(kAcquire);
        record.firstFrame = slot.firstFrame.load(kAcquire);
        record.lastFrame = slot.lastFrame.load(kAcquire);
        record.framesTaken = slot.framesTaken.load(kAcquire);
        record.submittedNs = slot.submittedNs.load(kAcquire);
        record.firstTakenNs = slot.firstTakenNs.load(kAcquire);
        const std::uint8_t flags = slot.flags.load(kAcquire);
        if (slot.sequence.load(kRelaxed) != before) {
            continue;
        }
        if (held != index) {
            return std::nullopt; // overwritten by a newer record meanwhile
        }
        record.looped = (flags & kLooped) != 0;
        record.finished = (flags & kFinished) != 0;
        return record;
    }
}

void PlayHistory::Begin(const PlayRecord& record) {
    const std::uint64_t index = FCount.load(kRelaxed);
    Write(FSlots[index % FSlots.size()], index, record);
    FCount.store(index + 1, std::memory_order_release);
}

void PlayHistory::Update(const PlayRecord& record) {
    const std::uint64_t count = FCount.load(kRelaxed);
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
        if (record.serial == serial) {
            return record;
        }
    }
    return std::nullopt;
}

} // namespace platform
