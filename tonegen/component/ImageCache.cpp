/*
 * Keeps copies of finished images in one process-wide list and finds them by comparing keys field
 * by field, front to back. A hit is copied out and its entry moved to the front, so the back is
 * the one to drop when room is needed. One mutex guards the list, and bytes are copied in and out
 * under it, so no caller holds a pointer into an entry.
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
bool SameBits(float A, float B) {
    // By bits, a NaN also matches an identical NaN, which == would refuse.
    return std::bit_cast<std::uint32_t>(A) == std::bit_cast<std::uint32_t>(B);
}

bool SameKey(const ImageKey& A, const ImageKey& B) {
    // Shape counts only for enveloped images; two plain keys match whatever theirs hold.
    if (A.Size != B.Size || A.Format.Bits16 != B.Format.Bits16 ||
        A.Format.Stereo != B.Format.Stereo || A.Format.Rate != B.Format.Rate ||
        A.BuiltBy != B.BuiltBy || A.Envelope != B.Envelope ||
        (A.Envelope && !(A.Shape == B.Shape))) {
        return false;
    }
    const ToneParameters& X = A.Tone;
    const ToneParameters& Y = B.Tone;
    // The multiplier flag is compared as a truth value, so 1 matches -1.
    if (X.Frequency != Y.Frequency || X.Waveform != Y.Waveform ||
        X.AMAmplitudes != Y.AMAmplitudes || X.AMWaveforms != Y.AMWaveforms ||
        (X.AMUseMultiplier != tgFalse) != (Y.AMUseMultiplier != tgFalse)) {
        return false;
    }
    return std::equal(X.AMFrequencies.begin(), X.AMFrequencies.end(), Y.AMFrequencies.begin(),
                      SameBits);
}

struct Entry {
    ImageKey Key;
    std::vector<std::uint8_t> Image;
};

std::mutex Lock;
std::list<Entry> Entries; // most recently used first

} // namespace

bool FindCachedImage(const ImageKey& Key, std::uint8_t* Image) {
    const std::lock_guard<std::mutex> Guard(Lock);
    for (auto Found = Entries.begin(); Found != Entries.end(); ++Found) {
        if (SameKey(Found->Key, Key)) {
            // Equal keys have equal Size, so this writes exactly Key.Size bytes.
            std::memcpy(Image, Found->Image.data(), Found->Image.size());
            // Relinks the node without copying the image.
            Entries.splice(Entries.begin(), Entries, Found);
            return true;
        }
    }
    return false;
}

void KeepCachedImage(const ImageKey& Key, const std::uint8_t* Image) {
    if (Key.Size <= 0 || static_cast<std::size_t>(Key.Size) > CachedImageBytes) {
        return;
    }
    const std::lock_guard<std::mutex> Guard(Lock);
    // Dropping before adding holds the list to 64 entries.
    if (Entries.size() == MaxImages) {
        Entries.pop_back();
    }
    Entries.push_front({Key, std::vector<std::uint8_t>(Image, Image + Key.Size)});
}

void ClearImageCache() {
    const std::lock_guard<std::mutex> Guard(Lock);
    Entries.clear();
}

} // namespace tonegen
