#pragma once
// Songs for tests, written as sketches: one text a track, of segments "start:values" separated
// by spaces, where values are decimal step values separated by commas and "v*n" stands for n
// steps of v. Every step 0..249 that no segment names is an end mark; steps 250..254 hold
// Untouched, so that a test sees whether anything wrote them.

#include "SongStore.h"

#include <array>
#include <sstream>
#include <string>

namespace testsongs {

inline constexpr std::uint8_t Untouched = 77;

inline TSongPatterns Sketch(const std::array<std::string, TrackCount>& tracks) {
    TSongPatterns song{};
    for (int t = 0; t < TrackCount; ++t) {
        auto& track = song[static_cast<std::size_t>(t)];
        track.fill(Untouched);
        std::fill(track.begin(), track.begin() + SongLength, EndMark);
        std::istringstream segments(tracks[static_cast<std::size_t>(t)]);
        std::string segment;
        while (segments >> segment) {
            const std::size_t colon = segment.find(':');
            std::size_t step = std::stoul(segment.substr(0, colon));
            std::istringstream values(segment.substr(colon + 1));
            std::string value;
            while (std::getline(values, value, ',')) {
                const std::size_t star = value.find('*');
                const unsigned v = static_cast<unsigned>(std::stoul(value.substr(0, star)));
                const std::size_t n =
                    star == std::string::npos ? 1 : std::stoul(value.substr(star + 1));
                for (std::size_t k = 0; k < n; ++k) {
                    track.at(step++) = static_cast<std::uint8_t>(v);
                }
            }
        }
    }
    return song;
}

// The steps of track t that differ between two songs, as "step: got / wanted" lines, so that a
// failed comparison shows where.
inline std::string Differences(const TSongPatterns& got, const TSongPatterns& wanted) {
    std::ostringstream out;
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < StepCount; ++i) {
            const int a = got[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
            const int b = wanted[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
            if (a != b) {
                out << "track " << t << " step " << i << ": " << a << " / wanted " << b << "\n";
            }
        }
    }
    return out.str();
}

} // namespace testsongs
