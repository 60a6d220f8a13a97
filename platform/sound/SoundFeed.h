#pragma once
// What the audio callback plays, handed over without a lock. A play posts its sound (or a stop)
// to a mailbox; the callback picks it up at the start of its next buffer. A sound that is
// released or let go is never cut: whatever comes next queues behind it and follows its last
// frame in the same buffer, so synchronous notes join without a gap however large the device
// buffer, and notes that come faster than the server takes them are all played, in order. A
// sound is released once the rest of it fills less than the next buffer (a sound that ends
// exactly on a buffer's end is released when that buffer has taken it, and the next starts with
// the next); it is let go when its synchronous play has given up waiting (Sound::letGoNs).
// Sounds the callback is done with go onto a list that the playing side frees; the callback itself
// never allocates, frees or waits.

#include "DeviceVolume.h"
#include "PlayLedger.h"
#include "Sound.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundFeed {
  public:
    // Playing side, one thread at a time (the output's lock). Post hands over sound, or a stop
    // when it is null, at now (steady clock, nanoseconds); what it replaces in the mailbox that
    // the callback never saw is returned for the caller to free, except the sounds let go by
    // then, which stay queued before it.
    std::unique_ptr<Sound> Post(std::unique_ptr<Sound> sound, std::int64_t now);
    // The sounds the callback is done with, for the caller to free.
    std::vector<std::unique_ptr<Sound>> TakeRetired();
    // True while the callback has a sound or one waits in the mailbox.
    bool Busy() const;
    // Every sound the feed holds; only while no callback runs (the device is closed).
    std::vector<std::unique_ptr<Sound>> Empty();

    // Callback side: fills frames device frames at out, at the device volume's levels.
    void Fill(std::int16_t* out, std::size_t frames, PlayLedger& ledger,
              ChannelLevels levels = {FullChannelLevel, FullChannelLevel});

  private:
    void TakePosted(std::int64_t now);
    void Retire(Sound* sound);

    // Stands for a stop in the mailbox, where null means that nothing was posted; never played.
    Sound FStopMark;
    // A chain of sounds linked through queueNext, oldest first; a stop stands alone.
    std::atomic<Sound*> FPosted{nullptr};
    std::atomic<std::int64_t> FPostedNs{0}; // when the latest post was made
    std::atomic<Sound*> FRetired{nullptr};
    std::atomic<bool> FBusy{false};
    // The callback's: the sound playing, then the sounds queued behind it.
    Sound* FHead = nullptr;
};

} // namespace platform
