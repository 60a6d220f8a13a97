#include "NoteImages.h"

#include "ToneGenLayout.h"
#include "ToneSamples.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

// Sounds kept at once: four tracks, and as many again edited or loaded since.
constexpr std::size_t KeptSounds = 8;

// Threads that share a table's notes: a few, so that a song of four sounds is ready in a few
// milliseconds without taking the whole of a busy machine.
constexpr unsigned MostBuilders = 4;

} // namespace

std::vector<std::int16_t> BuildNoteSamples(const TrackSound& sound, std::uint8_t note) {
    static_assert(std::endian::native == std::endian::little, "16-bit samples lie little-endian");
    if (note == RestStep || note >= NoteCount) {
        throw std::invalid_argument("a step value without a note has no samples");
    }
    const std::vector<std::uint8_t> bytes =
        tonegen::MakeToneSamples(NoteTone(sound, note, StepDuration));
    if (bytes.size() != StepFrames * sizeof(std::int16_t)) {
        throw std::logic_error("a note's image is not one step of 16-bit mono samples");
    }
    std::vector<std::int16_t> samples(StepFrames);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

NoteImageTable BuildNoteImages(const TrackSound& sound) {
    NoteImageTable images;
    images[RestStep].assign(StepFrames, 0);
    const unsigned builders = std::clamp(std::thread::hardware_concurrency(), 1u, MostBuilders);
    std::vector<std::exception_ptr> failures(builders);
    // Builder b takes the notes b + 1, b + 1 + builders, ..., each into an entry of its own.
    const auto build = [&](unsigned b) {
        try {
            for (unsigned note = b + 1; note < NoteCount; note += builders) {
                images[note] = BuildNoteSamples(sound, static_cast<std::uint8_t>(note));
            }
        } catch (...) {
            failures[b] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        for (unsigned b = 1; b < builders; ++b) {
            others.emplace_back(build, b);
        }
        build(0);
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return images;
}

std::shared_ptr<const NoteImageTable> SoundImages(const TrackSound& sound) {
    static std::mutex lock;
    // Most recently asked for first.
    static std::list<std::pair<TrackSound, std::shared_ptr<const NoteImageTable>>> kept;
    const std::lock_guard<std::mutex> guard(lock);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->first == sound) {
            kept.splice(kept.begin(), kept, it);
            return kept.front().second;
        }
    }
    auto images = std::make_shared<const NoteImageTable>(BuildNoteImages(sound));
    kept.emplace_front(sound, images);
    if (kept.size() > KeptSounds) {
        kept.pop_back();
    }
    return images;
}

const NoteImageTable& NoteImages() {
    static const std::shared_ptr<const NoteImageTable> images = SoundImages(TrackSound{});
    return *images;
}
