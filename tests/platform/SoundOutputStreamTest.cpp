// The stream: frames queued while it plays come out in order, with no gap between appends, and
// it ends when stopped, replaced or drained after its end.

#include "SoundOutputTestSupport.h"

#include <algorithm>

using namespace soundtest;

namespace {

// Returns interleaved samples, so the vector holds frames times DeviceChannels values. Zeros
// become 1 so that no sample of the sound can pass for silence when the file is searched or
// compared.
std::vector<std::int16_t> StereoPattern(std::size_t frames, std::uint32_t seed) {
    std::vector<std::int16_t> samples = Pattern16(frames * platform::DeviceChannels, seed);
    std::replace(samples.begin(), samples.end(), std::int16_t{0}, std::int16_t{1});
    return samples;
}

} // namespace

TEST_F(DiskOutputTest, StreamPlaysItsChunksBackToBackAndFinishes) {
    const std::uint64_t serial = platform::StartStream();
    ASSERT_NE(serial, 0u);
    EXPECT_TRUE(platform::IsSoundPlaying());
    // Chunk sizes that do not line up with the device's buffers, fed while the stream plays (the
    // first long enough that the rest are queued before it runs out).
    std::vector<std::int16_t> sent;
    // The chunks add up to 15434 frames, about 161 ms at 96000 frames a second. The first lasts
    // 100 ms, which is the time the loop has to queue the others.
    for (std::size_t frames : {9600u, 700u, 1u, 4800u, 333u}) {
        // The size doubles as the seed, so chunks differ and a swapped pair would show. The
        // one-frame chunk is just the two extremes, -32768 and 32767.
        const std::vector<std::int16_t> chunk = StereoPattern(frames, frames);
        ASSERT_TRUE(platform::AppendToStream(serial, chunk.data(), frames));
        sent.insert(sent.end(), chunk.begin(), chunk.end());
    }
    EXPECT_GT(platform::StreamFramesQueued(serial), 0u);
    // Ending only says that nothing more will come. What is queued still plays, so the wait below
    // also covers the drain.
    platform::EndStream(serial);
    ASSERT_TRUE(WaitFor([] { return !platform::IsSoundPlaying(); }, std::chrono::seconds(5)));
    const std::optional<platform::PlayRecord> record = platform::FindPlay(serial);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->Finished);
    EXPECT_EQ(record->FramesTaken, sent.size() / 2);
    // LastFrame is inclusive. Had the stream run dry between two chunks, the span on the device
    // would be wider than the 15434 frames sent.
    EXPECT_EQ(record->LastFrame - record->FirstFrame + 1, sent.size() / 2);
    EXPECT_FALSE(platform::AppendToStream(serial, sent.data(), 1)) << "a finished stream";

    // Played closes the output, so it comes after the checks on the stream.
    const std::vector<std::int16_t> played = Played();
    const std::size_t start = 2 * (CallbackStart(played, *record) + record->FirstFrame);
    ASSERT_GE(played.size(), start + sent.size());
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), played.begin() + start));
}

TEST_F(DiskOutputTest, StreamStopsAtOnceAndRefusesMoreFrames) {
    const std::uint64_t serial = platform::StartStream();
    ASSERT_NE(serial, 0u);
    const std::vector<std::int16_t> chunk = StereoPattern(96000, 3); // one second
    ASSERT_TRUE(platform::AppendToStream(serial, chunk.data(), 96000));
    // Waiting for the first frame makes the stop hit a stream the device is already taking from,
    // not one merely queued.
    ASSERT_TRUE(WaitFor(
        [serial] {
            const auto record = platform::FindPlay(serial);
            return record && record->FramesTaken > 0;
        },
        std::chrono::seconds(5)));
    platform::PlaySound(nullptr, 0, 0);
    EXPECT_FALSE(platform::IsSoundPlaying());
    EXPECT_FALSE(platform::AppendToStream(serial, chunk.data(), 10));
    EXPECT_EQ(platform::StreamFramesQueued(serial), 0u);
    // The count is read after the stop and again several 10 ms buffers later. Any growth would
    // mean the callback still held the stream.
    const std::uint64_t taken = platform::FindPlay(serial)->FramesTaken;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(platform::FindPlay(serial)->FramesTaken, taken) << "nothing taken after the stop";
    EXPECT_LT(taken, 96000u);
}

TEST_F(DiskOutputTest, StreamStaysCurrentWhileItRunsDry) {
    const std::uint64_t serial = platform::StartStream();
    ASSERT_NE(serial, 0u);
    // Long enough for several device buffers to pass with nothing to take.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(platform::IsSoundPlaying()) << "an empty stream that has not ended";
    const std::vector<std::int16_t> chunk = StereoPattern(480, 9);
    EXPECT_TRUE(platform::AppendToStream(serial, chunk.data(), 480));
    platform::EndStream(serial);
    EXPECT_TRUE(WaitFor([] { return !platform::IsSoundPlaying(); }, std::chrono::seconds(5)));
    // Only appended frames count; the silence played while the stream was dry does not.
    EXPECT_EQ(platform::FindPlay(serial)->FramesTaken, 480u);
}

// A stream held as an object is stopped when the object goes, unless another play has replaced
// it; a moved-from object stops nothing.
TEST_F(DiskOutputTest, StreamObjectStopsItsStreamWhenItGoes) {
    const std::vector<std::int16_t> second = StereoPattern(96000, 5); // one second
    std::uint64_t serial = 0;
    {
        platform::SoundStream held = platform::SoundStream::Start();
        ASSERT_TRUE(held.Valid());
        ASSERT_TRUE(held.Append(second.data(), 96000));
        EXPECT_GT(held.FramesQueued(), 0u);
        // The move hands the stream over, so at the end of this scope only moved has one to stop.
        platform::SoundStream moved = std::move(held);
        EXPECT_FALSE(held.Valid());
        // Kept outside the scope so that the stream can still be addressed once its object is
        // gone.
        serial = moved.Serial();
        EXPECT_TRUE(platform::IsSoundPlaying());
    }
    EXPECT_FALSE(platform::IsSoundPlaying()) << "stopped when the object went";
    EXPECT_FALSE(platform::AppendToStream(serial, second.data(), 1));

    platform::SoundStream replaced = platform::SoundStream::Start();
    ASSERT_TRUE(replaced.Valid());
    const std::vector<std::uint8_t> tone = Tone(300);
    ASSERT_TRUE(
        platform::PlaySound(tone.data(), tone.size(), platform::SND_MEMORY | platform::SND_ASYNC));
    const std::uint64_t toneSerial = platform::LastPlaySerial();
    // The object still carries the serial of a stream that is no longer current, so stopping it
    // must leave the tone alone.
    replaced.Stop();
    EXPECT_EQ(platform::LastPlaySerial(), toneSerial);
    EXPECT_TRUE(platform::IsSoundPlaying()) << "the play that replaced the stream goes on";
}
