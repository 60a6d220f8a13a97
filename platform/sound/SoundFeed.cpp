#include "SoundFeed.h"

#include "SoundOutput.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int16_t Scale(std::int16_t sample, std::int32_t level) {
    return static_cast<std::int16_t>(sample * level / FullChannelLevel);
}

void CopyScaled(std::int16_t* out, const std::int16_t* in, std::size_t frames,
                ChannelLevels levels) {
    if (levels.Left == FullChannelLevel && levels.Right == FullChannelLevel) {
        std::copy(in, in + 2 * frames, out);
        return;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = Scale(in[2 * i], levels.Left);
        out[2 * i + 1] = Scale(in[2 * i + 1], levels.Right);
    }
}

// Copies up to frames of a whole sound, looping it if asked; returns how many.
std::size_t CopyWhole(Sound& sound, std::int16_t* out, std::size_t frames, ChannelLevels levels) {
    std::size_t done = 0;
    while (done < frames && !sound.Finished) {
        const std::size_t take = std::min(frames - done, sound.Frames - sound.Position);
        CopyScaled(out + 2 * done, sound.Samples.data() + 2 * sound.Position, take, levels);
        done += take;
        sound.Position += take;
        if (sound.Position == sound.Frames) {
            sound.Position = 0;
            sound.Finished = !sound.Loop;
        }
    }
    return done;
}

// Copies up to frames of what a stream has queued; returns how many.
std::size_t CopyStream(Sound& sound, std::int16_t* out, std::size_t frames, ChannelLevels levels) {
    std::size_t done = 0;
    std::size_t head = sound.Head.load(std::memory_order_relaxed);
    const std::size_t tail = sound.Tail.load(std::memory_order_acquire);
    while (done < frames && head != tail) {
        const std::vector<std::int16_t>& chunk = sound.Chunks[head % StreamSlots];
        const std::size_t chunkFrames = chunk.size() / DeviceChannels;
        const std::size_t take = std::min(frames - done, chunkFrames - sound.ChunkPosition);
        CopyScaled(out + 2 * done, chunk.data() + 2 * sound.ChunkPosition, take, levels);
        done += take;
        sound.ChunkPosition += take;
        if (sound.ChunkPosition == chunkFrames) {
            sound.ChunkPosition = 0;
            ++head;
        }
    }
    sound.Head.store(head, std::memory_order_release);
    sound.StreamTaken.fetch_add(done, std::memory_order_release);
    // Read ended before the last look at tail, so that frames queued just before the end count.
    sound.Finished = sound.Ended.load(std::memory_order_acquire) &&
                     head == sound.Tail.load(std::memory_order_acquire);
    return done;
}

// Whether nothing that follows may cut sound: it is released or let go, and not yet over.
bool Kept(const Sound& sound, std::int64_t now) {
    return !sound.Finished && (sound.Released || now >= sound.LetGoNs);
}

} // namespace

std::unique_ptr<Sound> SoundFeed::Post(std::unique_ptr<Sound> sound, std::int64_t now) {
    // Taken back whole, so that the callback sees either the old chain or the new one.
    Sound* unseen = FPosted.exchange(nullptr, std::memory_order_acq_rel);
    Sound* chain = nullptr;
    Sound** end = &chain;
    Sound* displaced = nullptr;
    for (Sound* s = unseen; s != nullptr;) {
        Sound* next = s == &FStopMark ? nullptr : s->QueueNext;
        if (s != &FStopMark && Kept(*s, now)) {
            *end = s;
            end = &s->QueueNext;
        } else if (s != &FStopMark) {
            displaced = s; // at most one: each post leaves only what was let go before it
        }
        s = next;
    }
    *end = sound ? sound.release() : nullptr;
    if (*end != nullptr) {
        (*end)->QueueNext = nullptr;
    }
    FPostedNs.store(now, std::memory_order_relaxed);
    FPosted.store(chain != nullptr ? chain : &FStopMark, std::memory_order_release);
    FBusy.store(true, std::memory_order_relaxed);
    return std::unique_ptr<Sound>(displaced);
}

std::vector<std::unique_ptr<Sound>> SoundFeed::TakeRetired() {
    std::vector<std::unique_ptr<Sound>> sounds;
    for (Sound* s = FRetired.exchange(nullptr, std::memory_order_acquire); s != nullptr;) {
        Sound* next = s->RetiredNext;
        sounds.emplace_back(s);
        s = next;
    }
    return sounds;
}

bool SoundFeed::Busy() const {
    return FBusy.load(std::memory_order_relaxed) ||
           FPosted.load(std::memory_order_relaxed) != nullptr;
}

std::vector<std::unique_ptr<Sound>> SoundFeed::Empty() {
    std::vector<std::unique_ptr<Sound>> sounds = TakeRetired();
    for (Sound* chain : {FPosted.exchange(nullptr), FHead}) {
        for (Sound* s = chain; s != nullptr && s != &FStopMark;) {
            Sound* next = s->QueueNext;
            sounds.emplace_back(s);
            s = next;
        }
    }
    FHead = nullptr;
    FBusy.store(false);
    return sounds;
}

void SoundFeed::Retire(Sound* sound) {
    sound->RetiredNext = FRetired.load(std::memory_order_relaxed);
    while (!FRetired.compare_exchange_weak(sound->RetiredNext, sound, std::memory_order_release,
                                           std::memory_order_relaxed)) {
    }
}

// A posted chain or stop replaces everything the callback holds except what is released or let
// go, which plays out with the chain queued after it.
void SoundFeed::TakePosted(std::int64_t now) {
    Sound* posted = FPosted.exchange(nullptr, std::memory_order_acquire);
    if (posted == nullptr) {
        return;
    }
    if (posted == &FStopMark) {
        posted = nullptr;
    }
    // What was let go by the time of the post is kept, though this buffer's clock was read
    // before it: the play that let it go may have returned in between.
    now = std::max(now, FPostedNs.load(std::memory_order_relaxed));
    Sound* kept = nullptr;
    Sound** end = &kept;
    for (Sound* s = FHead; s != nullptr;) {
        Sound* next = s->QueueNext;
        if (Kept(*s, now)) {
            *end = s;
            end = &s->QueueNext;
        } else {
            Retire(s);
        }
        s = next;
    }
    *end = posted;
    FHead = kept;
}

void SoundFeed::Fill(std::int16_t* out, std::size_t frames, PlayLedger& ledger,
                     ChannelLevels levels) {
    const std::int64_t now = NowNs();
    TakePosted(now);
    const std::uint64_t base = ledger.DeviceFrames();
    std::size_t done = 0;
    while (FHead != nullptr) {
        Sound& sound = *FHead;
        const std::size_t copied = sound.Stream
                                       ? CopyStream(sound, out + 2 * done, frames - done, levels)
                                       : CopyWhole(sound, out + 2 * done, frames - done, levels);
        ledger.Taken(sound, base + done, copied, now);
        done += copied;
        if (!sound.Finished) {
            break; // the buffer is full, or a stream has nothing more queued yet
        }
        FHead = sound.QueueNext;
        Retire(&sound);
    }
    std::fill(out + 2 * done, out + 2 * frames, std::int16_t{0});
    if (FHead != nullptr && !FHead->Released && !FHead->Loop && !FHead->Stream &&
        FHead->Frames - FHead->Position < frames) {
        ledger.Released(*FHead);
    }
    FBusy.store(FHead != nullptr, std::memory_order_relaxed);
    ledger.EndOfBuffer(frames, now);
}

} // namespace platform
