#pragma once
// What the audio callback plays, handed over without a lock. A play posts its sound (or a stop)
// to a one-slot mailbox; the callback picks it up at the start of its next buffer. A sound whose
// play has been released is never cut: whatever comes next follows its last frame in the same
// buffer, so synchronous notes join without a gap however large the device buffer. A sound is
// released once the rest of it fills less than the next buffer (a sound that ends exactly on a
// buffer's end is released when that buffer has taken it, and the next starts with the next).
// Sounds the callback is done with go onto a list that the playing side frees; the callback itself
// never allocates, frees or waits.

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
    // when it is null; it returns the sound it displaced from the mailbox, which the callback
    // never saw, for the caller to free.
    std::unique_ptr<Sound> Post(std::unique_ptr<Sound> sound);
    // The sounds the callback is done with, for the caller to free.
    std::vector<std::unique_ptr<Sound>> TakeRetired();
    // True while the callback has a sound or one waits in the mailbox.
    bool Busy() const;
    // Every sound the feed holds; only while no callback runs (the device is closed).
    std::vector<std::unique_ptr<Sound>> Empty();

    // Callback side: fills frames device frames at out.
    void Fill(std::int16_t* out, std::size_t frames, PlayLedger& ledger);

  private:
    void TakePosted();
    void Retire(Sound* sound);

    std::atomic<Sound*> FPosted{nullptr};
    std::atomic<Sound*> FRetired{nullptr};
    std::atomic<bool> FBusy{false};
    // The callback's: the sound playing, and the one that follows a released head.
    Sound* FHead = nullptr;
    Sound* FNext = nullptr;
};

} // namespace platform
