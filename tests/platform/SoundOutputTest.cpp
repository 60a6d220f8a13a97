// Playback through the real SDL path: the disk driver writes every buffer the callback produced
// to a file, which the tests read back and compare with the images they played.
#include "SoundOutputTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using namespace soundtest;
using platform::PlaySound;
using platform::SND_ASYNC;
using platform::SND_LOOP;
using platform::SND_MEMORY;
using platform::SND_SYNC;
using Clock = std::chrono::steady_clock;

// Whole milliseconds, with the fraction cut off: 99.9 ms reads as 99. The steady clock keeps
// changes of the system time out of the measurement.
long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Checks both channels of the frames from fromFrame up to but not including toFrame. An empty
// range counts as silent. The caller must keep fromFrame <= toFrame and toFrame within the
// recording, since neither is checked here.
bool IsSilent(const std::vector<std::int16_t>& played, std::size_t fromFrame, std::size_t toFrame) {
    return std::all_of(played.begin() + static_cast<long>(2 * fromFrame),
                       played.begin() + static_cast<long>(2 * toFrame),
                       [](std::int16_t s) { return s == 0; });
}

// One wave format with the bytes of its data chunk and the samples the device should play for
// them.
struct ContentCase {
    const char* Name;
    WaveFormat Format;
    std::vector<std::uint8_t> Data;
    std::vector<std::int16_t> Expected; // device frames, interleaved
};

// Every case is at the device's own rate, so nothing is resampled and the comparison can be exact.
// What is left to check is the widening of 8-bit samples and the spreading of mono over two
// channels.
std::vector<ContentCase> ContentCases() {
    const std::vector<std::int16_t> mono = Pattern16(4000, 11);
    const std::vector<std::int16_t> stereo = Pattern16(6000, 12);
    const std::vector<std::uint8_t> bytes = Pattern8(3000, 5);
    std::vector<std::int16_t> monoOut;
    for (std::int16_t s : mono) {
        // A mono sample goes to both channels unchanged, so 4000 samples make 4000 device frames.
        monoOut.insert(monoOut.end(), {s, s});
    }
    std::vector<std::int16_t> bytesMono;
    std::vector<std::int16_t> bytesStereo;
    for (std::uint8_t b : bytes) {
        // 8-bit wave samples are unsigned with silence at 128. Byte 0 becomes -32768, 128 becomes
        // 0 and 255 becomes 32512.
        const auto s = static_cast<std::int16_t>((b - 128) * 256);
        bytesMono.insert(bytesMono.end(), {s, s});
        // The same 3000 bytes read as left and right pairs, which makes 1500 frames instead of
        // 3000.
        bytesStereo.push_back(s);
    }
    return {
        {"16-bit mono", {1, 1, 96000, 16}, Bytes16(mono), monoOut},
        {"16-bit stereo", {1, 2, 96000, 16}, Bytes16(stereo), stereo},
        {"8-bit mono", {1, 1, 96000, 8}, bytes, bytesMono},
        {"8-bit stereo", {1, 2, 96000, 8}, bytes, bytesStereo},
    };
}

// What the device played is the image, sample for sample, starting at the frame the record
// names, with silence before and after it.
TEST_F(DiskOutputTest, PlaysTheImageSamplesExactly) {
    for (const ContentCase& c : ContentCases()) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::uint8_t> image = MakeWave(c.Format, c.Data);
        // Played closes the output at the end of each case, so this call opens it anew and the
        // file holds one sound only.
        ASSERT_TRUE(PlaySound(image.data(), image.size(), SND_MEMORY | SND_SYNC));
        // The play returns a little before its last frame is taken, so the record is read only
        // once it is finished.
        const std::optional<platform::PlayRecord> record = LastFinishedRecord();
        ASSERT_TRUE(record.has_value());
        EXPECT_TRUE(record->Finished);
        const std::size_t frames = c.Expected.size() / 2;
        EXPECT_EQ(record->FrameCount, frames);
        EXPECT_EQ(record->FramesTaken, frames);
        EXPECT_EQ(record->LastFrame, record->FirstFrame + frames - 1);
        // Let the rest of the buffer and one more go out, so the tail can be checked for silence.
        ASSERT_TRUE(WaitFor(
            [&] {
                // The device takes whole buffers, so the sound may end anywhere inside one. Two
                // buffers past its last frame leave at least one full buffer of silence after it,
                // which the size check below relies on.
                return platform::GetPlaybackClock().FramesTaken >
                       record->LastFrame + 2 * platform::PacedBufferFrames;
            },
            std::chrono::seconds(10)));
        const std::vector<std::int16_t> played = Played();
        // FirstFrame counts from the callback's first frame, while the file begins with the
        // silence SDL wrote before that. Adding the two gives the position in the file.
        const std::size_t first = CallbackStart(played, *record) + record->FirstFrame;
        ASSERT_GE(played.size() / 2, first + frames + platform::PacedBufferFrames);
        EXPECT_TRUE(std::equal(c.Expected.begin(), c.Expected.end(),
                               played.begin() + static_cast<long>(2 * first)));
        EXPECT_TRUE(IsSilent(played, first + frames, played.size() / 2));
    }
}

TEST_F(DiskOutputTest, ReportsTheOutputItOpened) {
    EXPECT_FALSE(platform::GetOutputInfo().Open);
    const platform::OutputInfo info = platform::OpenSoundOutput();
    EXPECT_TRUE(info.Open);
    EXPECT_EQ(info.Driver, "disk");
    EXPECT_EQ(info.Rate, 96000);
    EXPECT_EQ(info.Channels, 2);
    EXPECT_EQ(info.BufferFrames, platform::PacedBufferFrames);
    EXPECT_FALSE(info.Fallback);
    // Callbacks arrive although nothing has been played: an open output keeps taking buffers of
    // silence.
    ASSERT_TRUE(WaitFor([] { return platform::GetPlaybackClock().Callbacks >= 3; },
                        std::chrono::seconds(10)));
    const platform::PlaybackClock clock = platform::GetPlaybackClock();
    // Each callback takes one whole buffer, so the total stays a multiple of the buffer size.
    EXPECT_EQ(clock.FramesTaken % platform::PacedBufferFrames, 0u);
    EXPECT_GT(clock.LastCallbackNs, 0);
}

TEST_F(DiskOutputTest, SynchronousPlayLastsAsLongAsTheSound) {
    const std::vector<std::uint8_t> image = Tone(100);
    // Opened beforehand so that the time the device takes to open is not counted as playing time.
    platform::OpenSoundOutput();
    const auto start = Clock::now();
    ASSERT_TRUE(PlaySound(image.data(), image.size(), SND_MEMORY | SND_SYNC));
    const long long elapsed = MillisecondsSince(start);
    // The lower limit is 80 ms: one buffer for the early return and one more as slack.
    EXPECT_GE(elapsed, 100 - 2 * 10) << "returns once the rest fits in the next 10 ms buffer";
    EXPECT_LE(elapsed, 1000);
    // The play no longer counts as playing once the call returns, even if its last frames still
    // wait for the next buffer.
    EXPECT_FALSE(platform::IsSoundPlaying());
    // Read without waiting for the end, to see how much was left at the return: at most one
    // buffer.
    const std::optional<platform::PlayRecord> unfinished = LastRecord();
    ASSERT_TRUE(unfinished.has_value());
    EXPECT_LE(unfinished->FrameCount - unfinished->FramesTaken,
              static_cast<std::uint64_t>(platform::PacedBufferFrames));
    const std::optional<platform::PlayRecord> record = LastFinishedRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->Finished) << "the rest plays out";
    EXPECT_GE(record->FirstTakenNs, record->SubmittedNs);
}

// Synchronous plays in a row, of lengths that do and do not fill whole device buffers (the
// last one shorter than a buffer): each starts on the device frame after the previous one's
// last, and the device plays them joined, sample for sample. A thread that misses the 10 ms
// between a release and the next buffer leaves a gap, so a busy machine gets three tries.
TEST_F(DiskOutputTest, SynchronousPlaysFollowEachOtherWithoutAGap) {
    // At 96 frames per millisecond these are 9600, 3552, 1440, 9600, 1056 and 672 frames.
    const int lengths[] = {100, 37, 15, 100, 11, 7};
    std::vector<std::vector<std::int16_t>> samples;
    std::vector<std::vector<std::uint8_t>> images;
    for (int ms : lengths) {
        samples.push_back(
            Pattern16(96 * static_cast<std::size_t>(ms), static_cast<std::uint32_t>(ms)));
        // With no zero left in the sounds, silence slipped in between them cannot match an
        // expected sample.
        std::replace(samples.back().begin(), samples.back().end(), std::int16_t{0},
                     std::int16_t{1});
        images.push_back(MakeWave({}, Bytes16(samples.back())));
    }
    // Declared outside the loop so that the failure message can name the gaps of the last try.
    std::string gaps;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each try gets a freshly opened device, so frame numbers and file content of an earlier
        // try do not mix with this one's.
        platform::CloseSoundOutput();
        std::vector<std::uint64_t> serials;
        for (const auto& image : images) {
            ASSERT_TRUE(PlaySound(image.data(), image.size(), SND_MEMORY | SND_SYNC));
            serials.push_back(platform::LastPlaySerial());
        }
        std::vector<platform::PlayRecord> records;
        for (std::uint64_t serial : serials) {
            const auto record = FinishedRecord(serial);
            ASSERT_TRUE(record && record->Finished);
            records.push_back(*record);
        }
        gaps.clear();
        // The last sound is shorter than a buffer, so only the ones before it must join.
        for (std::size_t i = 1; i + 1 < records.size(); ++i) {
            if (records[i].FirstFrame != records[i - 1].LastFrame + 1) {
                gaps += " before " + std::to_string(lengths[i]) + " ms";
            }
        }
        // Only a gap earns another try. A wrong sample or an unfinished play fails the test at
        // once.
        if (!gaps.empty()) {
            continue;
        }
        const std::vector<std::int16_t> played = Played();
        const std::size_t first = CallbackStart(played, records[0]) + records[0].FirstFrame;
        // This index runs on from one sound to the next without being set again, so the comparison
        // also proves that they are joined in the file.
        std::size_t at = 2 * first;
        for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
            ASSERT_GE(played.size(), at + 2 * samples[i].size());
            for (std::size_t k = 0; k < samples[i].size(); ++k, at += 2) {
                // Only the left channel is compared here.
                ASSERT_EQ(played[at], samples[i][k]) << lengths[i] << " ms, frame " << k;
            }
        }
        return;
    }
    ADD_FAILURE() << "a gap in each of three tries:" << gaps;
}

TEST_F(DiskOutputTest, AsynchronousPlayReturnsAtOnce) {
    const std::vector<std::uint8_t> image = Tone(3000);
    platform::OpenSoundOutput();
    const auto start = Clock::now();
    ASSERT_TRUE(PlaySound(image.data(), image.size(), SND_MEMORY | SND_ASYNC));
    // Half the sound's length, so a call that waited for the end could not pass.
    EXPECT_LT(MillisecondsSince(start), 1500);
    EXPECT_TRUE(platform::IsSoundPlaying());
    // The record may not exist yet when the asynchronous call returns.
    ASSERT_TRUE(WaitFor([] { return LastRecord().has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(PlaySound(nullptr, 0, 0));
    EXPECT_FALSE(platform::IsSoundPlaying());
    const std::optional<platform::PlayRecord> record = LastRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(record->Finished);
    // Holds because the stop comes well before the 3 seconds are over.
    EXPECT_LT(record->FramesTaken, record->FrameCount);
}

// A looped sound repeats seamlessly, with or without SND_ASYNC, until a stop ends it.
TEST_F(DiskOutputTest, LoopedPlayRepeatsUntilStopped) {
    // Without SND_ASYNC a loop must still return at once, since waiting for its end would block
    // for good.
    for (std::uint32_t flags : {SND_MEMORY | SND_LOOP, SND_MEMORY | SND_LOOP | SND_ASYNC}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        // The flags serve as the seed, which gives each pass its own samples.
        const std::vector<std::int16_t> samples = Pattern16(700, flags); // not a whole buffer
        const std::vector<std::uint8_t> image = MakeWave({1, 1, 96000, 16}, Bytes16(samples));
        const auto start = Clock::now();
        ASSERT_TRUE(PlaySound(image.data(), image.size(), flags));
        EXPECT_LT(MillisecondsSince(start), 1000);
        ASSERT_TRUE(WaitFor(
            [&] {
                auto r = LastRecord();
                // More than 3500 frames, so the seam between two repeats has gone by several
                // times.
                return r && r->FramesTaken > 5 * samples.size();
            },
            std::chrono::seconds(10)));
        EXPECT_TRUE(platform::IsSoundPlaying());
        ASSERT_TRUE(PlaySound(nullptr, 0, 0));
        EXPECT_FALSE(platform::IsSoundPlaying());
        // A copy made after the stop, to be compared with the record once the device has moved on.
        const platform::PlayRecord record = *LastRecord();
        EXPECT_TRUE(record.Looped);
        EXPECT_FALSE(record.Finished);
        const std::uint64_t stoppedAt = platform::GetPlaybackClock().FramesTaken;
        // The device has to go on taking buffers before the second look. Without that, an
        // unchanged count would prove nothing.
        ASSERT_TRUE(
            WaitFor([&] { return platform::GetPlaybackClock().FramesTaken > stoppedAt + 1024; },
                    std::chrono::seconds(10)));
        EXPECT_EQ(LastRecord()->FramesTaken, record.FramesTaken) << "the stop ended the loop";

        const std::vector<std::int16_t> played = Played();
        const std::size_t first = CallbackStart(played, record) + record.FirstFrame;
        ASSERT_GE(played.size() / 2, first + record.FramesTaken);
        for (std::uint64_t k = 0; k < record.FramesTaken; ++k) {
            // Frame 699 is the last sample of the image, and frame 700 must be its first again,
            // with nothing in between.
            const std::int16_t expected = samples[k % samples.size()];
            const std::size_t at = 2 * (first + k);
            ASSERT_EQ(played[at], expected) << "frame " << k;
            ASSERT_EQ(played[at + 1], expected) << "frame " << k;
        }
        EXPECT_TRUE(IsSilent(played, first + record.FramesTaken, played.size() / 2));
    }
}

// A play replaces the sound in progress: the old one is cut where it stood and the new one plays
// whole after it.
TEST_F(DiskOutputTest, PlayReplacesTheSoundInProgress) {
    // Tone has no silent frame, so the check of the cut sound's last frame below cannot hit a zero
    // that belongs to the sound.
    const std::vector<std::uint8_t> longSound = Tone(5000, 1);
    const std::vector<std::int16_t> shortSamples = Pattern16(2000, 9);
    const std::vector<std::uint8_t> shortSound = MakeWave({1, 1, 96000, 16}, Bytes16(shortSamples));
    ASSERT_TRUE(PlaySound(longSound.data(), longSound.size(), SND_MEMORY | SND_ASYNC));
    const std::uint64_t longSerial = platform::LastPlaySerial();
    // Makes sure that the long sound is well under way when it is replaced.
    ASSERT_TRUE(WaitFor(
        [&] {
            auto r = platform::FindPlay(longSerial);
            return r && r->FramesTaken > 2048;
        },
        std::chrono::seconds(10)));
    const auto start = Clock::now();
    ASSERT_TRUE(PlaySound(shortSound.data(), shortSound.size(), SND_MEMORY | SND_SYNC));
    // The short sound lasts about 21 ms and the long one 5 seconds, so only waiting for the long
    // one could take this much time.
    EXPECT_LT(MillisecondsSince(start), 3000) << "waited for the replaced sound";
    const platform::PlayRecord replaced = *platform::FindPlay(longSerial);
    const platform::PlayRecord played = *LastFinishedRecord();
    EXPECT_FALSE(replaced.Finished);
    EXPECT_LT(replaced.FramesTaken, replaced.FrameCount);
    EXPECT_TRUE(played.Finished);
    EXPECT_GT(played.FirstFrame, replaced.LastFrame);

    const std::vector<std::int16_t> samples = Played();
    // Both sounds played in one session of the device, so the lead found from the first one holds
    // for the second too.
    const std::size_t lead = CallbackStart(samples, replaced);
    ASSERT_GE(samples.size() / 2, lead + played.FirstFrame + shortSamples.size());
    EXPECT_NE(samples[2 * (lead + replaced.LastFrame)], 0) << "the replaced sound's last frame";
    // The range is empty when the new sound follows directly on the cut. Otherwise the frames
    // between must be silent.
    EXPECT_TRUE(IsSilent(samples, lead + replaced.LastFrame + 1, lead + played.FirstFrame));
    for (std::size_t k = 0; k < shortSamples.size(); ++k) {
        ASSERT_EQ(samples[2 * (lead + played.FirstFrame + k)], shortSamples[k]) << "frame " << k;
    }
}

// A synchronous play that another thread stops returns then, not when its sound would have ended.
TEST_F(DiskOutputTest, SynchronousPlayReturnsWhenAnotherThreadStopsIt) {
    const std::vector<std::uint8_t> image = Tone(5000);
    platform::OpenSoundOutput();
    // Written by the player thread and read only after the join, so it needs no lock. A value
    // still at -1 would mean that it was never stored.
    long long elapsed = -1;
    std::thread player([&] {
        const auto start = Clock::now();
        PlaySound(image.data(), image.size(), SND_MEMORY | SND_SYNC);
        elapsed = MillisecondsSince(start);
    });
    // The result is kept and asserted only after the join. A failed ASSERT returns from the test,
    // and destroying a thread that was not joined ends the process.
    const bool started = WaitFor(
        [] {
            auto r = LastRecord();
            return r && r->FramesTaken > 0;
        },
        std::chrono::seconds(10));
    // Sent even if the sound was not seen to start, so that the join need not wait out all 5
    // seconds.
    PlaySound(nullptr, 0, 0);
    player.join();
    ASSERT_TRUE(started);
    EXPECT_GE(elapsed, 0);
    EXPECT_LT(elapsed, 4000);
}

// Images the output cannot play are refused, play nothing and leave the sound in progress alone.
TEST_F(DiskOutputTest, RefusesImagesItCannotPlay) {
    const std::vector<std::uint8_t> good = Tone(3000);
    ASSERT_TRUE(PlaySound(good.data(), good.size(), SND_MEMORY | SND_ASYNC));
    const std::uint64_t serial = platform::LastPlaySerial();
    std::vector<std::uint8_t> truncated = Tone(10);
    // The RIFF header and the chunk header take 20 bytes, so the cut leaves 10 of the 16 bytes of
    // the format chunk.
    truncated.resize(30);
    // The image with zero channels sets its block alignment to 2 by hand. The derived value would
    // be 0, and the channel count would not be the only bad field.
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Image;
    } cases[] = {
        {"garbage", Pattern8(500, 1)},
        {"truncated header", truncated},
        {"float format 3", MakeWave({3, 1, 96000, 32}, std::vector<std::uint8_t>(400, 1))},
        {"24-bit", MakeWave({1, 1, 96000, 24}, std::vector<std::uint8_t>(300, 1))},
        {"zero channels", MakeWave({1, 0, 96000, 16, 2}, std::vector<std::uint8_t>(400, 1))},
    };
    for (const auto& c : cases) {
        for (std::uint32_t flags : {SND_MEMORY | SND_SYNC, SND_MEMORY | SND_ASYNC}) {
            EXPECT_FALSE(PlaySound(c.Image.data(), c.Image.size(), flags)) << c.Name;
        }
        // A size of 0 must be refused whatever the pointer leads to.
        EXPECT_FALSE(PlaySound(c.Image.data(), 0, SND_MEMORY)) << c.Name << " with size 0";
    }
    // A refused image gets no serial, so the last play is still the good one.
    EXPECT_EQ(platform::LastPlaySerial(), serial);
    EXPECT_TRUE(platform::IsSoundPlaying());
}

// An image with no whole frame is a valid image of nothing: it ends the sound in progress.
TEST_F(DiskOutputTest, ImageWithoutFramesStopsTheSound) {
    const std::vector<std::uint8_t> good = Tone(3000);
    ASSERT_TRUE(PlaySound(good.data(), good.size(), SND_MEMORY | SND_ASYNC));
    // A 16-bit stereo frame takes 4 bytes, so 3 bytes of data hold no whole frame.
    const std::vector<std::uint8_t> empty = MakeWave({1, 2, 96000, 16}, {1, 2, 3});
    const auto start = Clock::now();
    // Unlike the refused images, this one succeeds, and it does stop the sound in progress.
    EXPECT_TRUE(PlaySound(empty.data(), empty.size(), SND_MEMORY | SND_SYNC));
    EXPECT_LT(MillisecondsSince(start), 1000);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

// A rate other than the device's is resampled to about the same duration.
TEST_F(DiskOutputTest, PlaysOtherRatesAtTheirDuration) {
    // 4410 samples at 44100 a second last 100 ms, which is 9600 frames at the device's 96000. The
    // sample values do not matter here, since only the length is checked.
    const std::vector<std::uint8_t> image =
        MakeWave({1, 1, 44100, 16}, Bytes16(std::vector<std::int16_t>(4410, 5000)));
    ASSERT_TRUE(PlaySound(image.data(), image.size(), SND_MEMORY | SND_SYNC));
    const std::optional<platform::PlayRecord> record = LastFinishedRecord();
    ASSERT_TRUE(record.has_value());
    // The tolerance of 200 frames is about 2 ms, room for the resampler to come out slightly short
    // or long.
    EXPECT_NEAR(static_cast<double>(record->FramesTaken), 9600.0, 200.0);
}

} // namespace
