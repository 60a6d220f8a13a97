#pragma once
// Finding what was played in what the server's monitor recorded: the output hands the server
// its samples unchanged (the null sink has the device's format, at full volume), so a sound is
// found where its opening frames appear exactly, and compared frame by frame from there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pulsetest {

using Samples = std::vector<std::int16_t>; // interleaved left, right

inline std::size_t Frames(const Samples& samples) {
    return samples.size() / 2;
}

// The first frame at or after from where the opening frames of sound appear in recorded.
inline std::optional<std::size_t> Find(const Samples& recorded, const Samples& sound,
                                       std::size_t from = 0) {
    const std::size_t key = std::min<std::size_t>(2 * 48, sound.size());
    if (key == 0 || recorded.size() < key) {
        return std::nullopt;
    }
    for (std::size_t at = 2 * from; at + key <= recorded.size(); at += 2) {
        if (std::equal(sound.begin(), sound.begin() + static_cast<long>(key),
                       recorded.begin() + static_cast<long>(at))) {
            return at / 2;
        }
    }
    return std::nullopt;
}

// What differs between sound and recorded from frame at: the frames that differ (a gap, a slip,
// a changed level or pitch all show here) and whether the recording ends before the sound does.
struct Comparison {
    std::size_t Differing = 0;
    std::size_t FirstDiffering = 0;
    bool CutShort = false;
    std::string Describe() const {
        return std::to_string(Differing) + " frames differ, the first at " +
               std::to_string(FirstDiffering) + (CutShort ? ", and the recording ends early" : "");
    }
};

inline Comparison Compare(const Samples& recorded, std::size_t at, const Samples& sound) {
    Comparison result;
    for (std::size_t k = 0; k < Frames(sound); ++k) {
        const std::size_t r = 2 * (at + k);
        if (r + 1 >= recorded.size()) {
            result.CutShort = true;
            result.Differing += Frames(sound) - k;
            break;
        }
        if (recorded[r] != sound[2 * k] || recorded[r + 1] != sound[2 * k + 1]) {
            if (result.Differing++ == 0) {
                result.FirstDiffering = k;
            }
        }
    }
    return result;
}

// Whether sound, found at frame at, was heard to its end: its closing frames follow, exactly,
// about its length later. A fresh stream is not compared frame for frame: the server itself
// loses a few hundred frames early in every stream it has just been given (its own player shows
// the same on the null sink), so the end may come a little early.
inline bool HeardToTheEnd(const Samples& recorded, std::size_t at, const Samples& sound) {
    const std::size_t tail = std::min<std::size_t>(480, Frames(sound));
    const Samples closing(sound.end() - static_cast<long>(2 * tail), sound.end());
    const std::size_t expected = at + Frames(sound) - tail;
    const std::optional<std::size_t> end =
        Find(recorded, closing, expected > 2000 ? expected - 2000 : at);
    return end && *end <= expected + 2000;
}

} // namespace pulsetest
