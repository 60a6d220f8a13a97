/*
 * Keeps copies of finished images in one process-wide list, ordered by last use and guarded by one
 * mutex. A lookup walks the list comparing whole keys, copies a match out under the lock and moves
 * it to the front. Storing adds at the front and drops the back entry once the list is full.
 */
#include "ImageCache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>
#include <mutex>
#include <vector>

namespace tonegen {

namespace {

// Enough for the 41 notes of the editor's keyboard and a few more.
constexpr std::size_t MaxImages = 64;

// Floats by their bits: two values that compare equal (0 and -0) need not give the same bytes.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool SameKey(const ImageKey& a, const ImageKey& b) {
    // Shape counts only when both keys have Envelope set, so leftover envelope values cannot cause
    // a miss.
    if (a.Size != b.Size || a.Format.Bits16 != b.Format.Bits16 ||
        a.Format.Stereo != b.Format.Stereo || a.Format.Rate != b.Format.Rate ||
        a.BuiltBy != b.BuiltBy || a.Envelope != b.Envelope ||
        (a.Envelope && !(a.Shape == b.Shape))) {
        return false;
    }
    const ToneParameters& x = a.Tone;
    const ToneParameters& y = b.Tone;
    if (x.Frequency != y.Frequency || x.Waveform != y.Waveform ||
        x.AMAmplitudes != y.AMAmplitudes || x.AMWaveforms != y.AMWaveforms ||
        (x.AMUseMultiplier != tgFalse) != (y.AMUseMultiplier != tgFalse)) {
        return false;
    }
    // Bitwise comparison also lets a NaN frequency match itself, which == would refuse.
    return std::equal(x.AMFrequencies.begin(), x.AMFrequencies.end(), y.AMFrequencies.begin(),
                      SameBits);
}

struct Entry {
    ImageKey Key;
    std::vector<std::uint8_t> Image;
};

std::mutex Lock;
std::list<Entry> Entries; // most recently used first

} // namespace

bool FindCachedImage(const ImageKey& key, std::uint8_t* image) {
    const std::lock_guard<std::mutex> guard(Lock);
    for (auto entry = Entries.begin(); entry != Entries.end(); ++entry) {
        if (SameKey(entry->Key, key)) {
            // SameKey has matched Size, so this copies exactly key.Size bytes.
            std::memcpy(image, entry->Image.data(), entry->Image.size());
            // Relinks the node without copying its image.
            Entries.splice(Entries.begin(), Entries, entry);
            return true;
        }
    }
    return false;
}

void KeepCachedImage(const ImageKey& key, const std::uint8_t* image) {
    if (key.Size <= 0 || static_cast<std::size_t>(key.Size) > CachedImageBytes) {
        return;
    }
    const std::lock_guard<std::mutex> guard(Lock);
    // Evicting before inserting caps the list at 64 images of at most 64 KiB, 4 MiB of image data.
    if (Entries.size() == MaxImages) {
        Entries.pop_back();
    }
    Entries.push_front({key, std::vector<std::uint8_t>(image, image + key.Size)});
}

void ClearImageCache() {
    const std::lock_guard<std::mutex> guard(Lock);
    Entries.clear();
}

} // namespace tonegen
