/*
 * Checks the song renderer against sound built independently from the tone generator. Each track
 * is put together from the generator's note images and silence, and the renderer's four-channel,
 * stereo and mono output must then equal those tracks, or their mix, sample for sample. Further
 * tests render single steps into a caller's buffer, before and after an edit, and make sure that
 * rendering disturbs neither a sound that is playing nor the device volume. All lengths rest on a
 * step of 100 ms being 9600 frames.
 */
#include "SongSound.h"

#include "NoteTable.h"
#include "SoundOutput.h"
#include "ToneGenLayout.h"
#include "Tonegen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// The samples of the image that a generator with the window's settings builds for a note of
// 100 ms, read through the generator's public interface only.
std::vector<std::int16_t> GeneratorImage(std::uint8_t note) {
    // Kept for the life of the process, so each note is generated once however many steps and
    // songs use it.
    static std::map<std::uint8_t, std::vector<std::int16_t>> images;
    // try_emplace adds an empty vector only for a note not seen yet; added then tells whether it
    // still has to be filled.
    auto [at, added] = images.try_emplace(note);
    if (added) {
        TToneGen gen(nullptr);
        ApplyToneGen1Layout(gen);
        gen.SetFrequency(NoteFrequencies[note]);
        gen.SetDuration(100);
        // The layout, frequency and duration are set before Prepare, and the buffer is read only
        // after it.
        gen.Prepare();
        TWaveHeader header{};
        std::memcpy(&header, gen.GetDataBuffer(), sizeof header);
        // DataSize counts bytes and a sample takes two, hence the half here and the full size in
        // the copy below.
        at->second.resize(header.DataSize / 2);
        std::memcpy(at->second.data(), gen.GetDataBuffer() + sizeof header, header.DataSize);
    }
    return at->second;
}

// One track as the generator sounds it: its notes' images one after another up to its first end
// mark, silence for everything else, padded with silence to steps.
std::vector<std::int16_t> TrackSamples(const std::array<std::uint8_t, StepCount>& track,
                                       int steps) {
    std::vector<std::int16_t> out;
    bool ended = false;
    for (int i = 0; i < steps; ++i) {
        // Once true, ended stays true, so notes after an end mark remain silent. The index test
        // stands before the read of track[i], so entries from SongLength on are not looked at.
        ended = ended || i >= SongLength || track[i] == EndMark;
        const std::uint8_t v = ended ? 0 : track[i];
        if (v >= 1 && v <= 41) {
            const std::vector<std::int16_t> image = GeneratorImage(v);
            out.insert(out.end(), image.begin(), image.end());
        } else {
            // Silence must be as long as a note's image, or all later steps would shift against
            // the renderer's.
            out.insert(out.end(), 9600, 0);
        }
    }
    return out;
}

TSongPatterns Song(std::vector<std::vector<std::uint8_t>> tracks) {
    TSongPatterns song{};
    for (auto& track : song) {
        // Only the first SongLength entries get end marks and the rest stay 0, so a renderer that
        // read on past step 249 would find no mark there to stop it.
        std::fill(track.begin(), track.begin() + SongLength, EndMark);
    }
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        // Takes at most four tracks, each no longer than the array. Longer than SongLength is
        // allowed, and the cases use it to put values where none should sound.
        std::copy(tracks[t].begin(), tracks[t].end(), song[t].begin());
    }
    return song;
}

std::vector<std::uint8_t> Repeat(std::uint8_t value, int count) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count), value);
}

struct SongCase {
    const char* Name;
    TSongPatterns Song;
    // The length expected: the longest track up to its first end mark, at most 250.
    int Steps;
};

std::vector<SongCase> Cases() {
    std::vector<std::uint8_t> full(255);
    for (int i = 0; i < 255; ++i) {
        // Runs through the notes 1 to 41 and starts again, so entry 40 is 41 and entry 41 is 1.
        // None of the 255 values is an end mark.
        full[i] = static_cast<std::uint8_t>(1 + i % 41);
    }
    std::vector<std::uint8_t> beyond = Repeat(0, 250);
    beyond.insert(beyond.end(), {10, 10, 10, 10, 10}); // steps 250..254 never sound
    std::vector<std::uint8_t> noNotes;
    for (int v = 42; v <= 254; ++v) {
        noNotes.push_back(static_cast<std::uint8_t>(v));
    }
    // In the ragged song the fourth track counts one step, as its 7 follows an end mark, and the
    // third sets the length of 5. The values 42 to 254 make 213 silent steps that still count.
    return {
        {"empty song", Song({}), 0},
        {"one note", Song({{10}}), 1},
        {"one note on the right", Song({{}, {}, {}, {41}}), 1},
        {"ragged tracks", Song({{1, 5, 8}, {25}, {0, 0, 0, 0, 12}, {3, 255, 7}}), 5},
        {"no end mark in 250 steps", Song({full, {2, 4}, beyond}), 250},
        {"values 42..254 are silent steps", Song({noNotes, {20, 0, 20}}), 213},
        {"four notes at once", Song({{1, 41}, {13, 29}, {25, 6}, {37, 17}}), 2},
    };
}

} // namespace

TEST(SongSound, RenderIsTheGeneratorsImagesMixedByTheRule) {
    bool truncatedANegativeSum = false;
    for (const SongCase& c : Cases()) {
        ASSERT_EQ(SongSteps(c.Song), c.Steps) << c.Name;
        std::array<std::vector<std::int16_t>, 4> tracks;
        for (int t = 0; t < 4; ++t) {
            tracks[t] = TrackSamples(c.Song[t], c.Steps);
        }
        const std::size_t frames = static_cast<std::size_t>(c.Steps) * 9600;

        const std::vector<std::int16_t> four = RenderSong(c.Song, SongChannels::Four);
        const std::vector<std::int16_t> stereo = RenderSong(c.Song, SongChannels::Stereo);
        const std::vector<std::int16_t> mono = RenderSong(c.Song, SongChannels::Mono);
        // The sizes are asserted first because the loop below indexes all three buffers without
        // checks.
        ASSERT_EQ(four.size(), frames * 4) << c.Name;
        ASSERT_EQ(stereo.size(), frames * 2) << c.Name;
        ASSERT_EQ(mono.size(), frames) << c.Name;
        for (std::size_t i = 0; i < frames; ++i) {
            // Widened to 32 bits, since the sum of four 16-bit samples can reach 131068 in size.
            const std::int32_t front = tracks[0][i], rear = tracks[1][i], left = tracks[2][i],
                               right = tracks[3][i];
            for (int t = 0; t < 4; ++t) {
                ASSERT_EQ(four[4 * i + t], tracks[t][i])
                    << c.Name << ", track " << t << ", frame " << i;
            }
            // A side counts twice and the two centre tracks once each, so the weights add up to 4
            // and the result fits 16 bits again. Division rounds toward zero: -7 / 4 is -1, where
            // a right shift would give -2.
            ASSERT_EQ(stereo[2 * i], (2 * left + front + rear) / 4) << c.Name << ", frame " << i;
            ASSERT_EQ(stereo[2 * i + 1], (2 * right + front + rear) / 4)
                << c.Name << ", frame " << i;
            const std::int32_t sum = front + rear + left + right;
            ASSERT_EQ(mono[i], sum / 4) << c.Name << ", frame " << i;
            // Notes whether the mono mix ever met a sum where the two roundings differ; without
            // one, a renderer that rounds down could pass.
            truncatedANegativeSum = truncatedANegativeSum || (sum < 0 && sum % 4 != 0);
        }
    }
    EXPECT_TRUE(truncatedANegativeSum) << "the songs should hold sums that round toward zero";
}

TEST(SongSound, StepsCanBeMadeOneByOneAndFollowEdits) {
    TSongPatterns song = Song({{1, 2, 3}, {}, {5}});
    SongRenderer renderer;
    // Room for exactly one stereo step, two samples for each of 9600 frames; step 1 of the whole
    // song therefore begins at sample 19200.
    std::vector<std::int16_t> step(2 * 9600);
    renderer.RenderStep(song, 1, SongChannels::Stereo, step);
    const std::vector<std::int16_t> whole = RenderSong(song, SongChannels::Stereo);
    EXPECT_TRUE(std::equal(step.begin(), step.end(), whole.begin() + 2 * 9600)) << "step 1";

    // A step past every track's end is silence; an edit is heard at the next step made.
    renderer.RenderStep(song, 249, SongChannels::Stereo, step);
    EXPECT_EQ(std::count(step.begin(), step.end(), 0), 2 * 9600);
    // Replaces the end mark after the 5, so the third track now sounds in step 1 as well.
    song[2][1] = 40;
    renderer.RenderStep(song, 1, SongChannels::Stereo, step);
    const std::vector<std::int16_t> edited = RenderSong(song, SongChannels::Stereo);
    EXPECT_TRUE(std::equal(step.begin(), step.end(), edited.begin() + 2 * 9600));
    // Shows that the edit changed the sound at all; otherwise the comparison above could pass on
    // old samples.
    EXPECT_FALSE(std::equal(step.begin(), step.end(), whole.begin() + 2 * 9600));

    // Four channels need 38400 samples and the buffer holds 19200.
    EXPECT_THROW(renderer.RenderStep(song, 0, SongChannels::Four, step), std::invalid_argument)
        << "room for two channels only";
}

TEST(SongSound, MakingFramesLeavesAPlayingSoundAlone) {
    const std::uint64_t serial = platform::StartStream();
    ASSERT_NE(serial, 0u);
    // A level of the device's own, which no generator of this process saved.
    const std::uint32_t level = 0x12345678;
    ASSERT_EQ(platform::waveOutSetVolume(0, level), 0u);
    std::vector<std::uint8_t> every;
    for (int v = 0; v < SongLength; ++v) {
        // The values 0 to 249 include all 41 notes, so rendering them needs every image.
        every.push_back(static_cast<std::uint8_t>(v));
    }
    // The process's notes are first built here, while the stream plays, and once more afresh.
    const std::vector<std::int16_t> frames =
        RenderSong(Song({every, every, every, every}), SongChannels::Four);
    const NoteImageTable images = BuildNoteImages();
    EXPECT_EQ(frames.size(), 250u * 9600 * 4);
    // A freshly built table must agree with the shared one, compared here for note 10.
    EXPECT_EQ(images[10], NoteImages()[10]);
    EXPECT_TRUE(platform::IsSoundPlaying()) << "the notes, a new renderer and its end";
    // An unchanged serial shows that no other sound was started in between, which the check for
    // playing alone would miss.
    EXPECT_EQ(platform::LastPlaySerial(), serial);
    std::uint32_t now = 0;
    platform::waveOutGetVolume(0, now);
    EXPECT_EQ(now, level) << "the device volume was touched";
    // A null sound stops the stream, as in the Windows call, so it does not play on into later
    // tests.
    platform::PlaySound(nullptr, 0, 0);
}
