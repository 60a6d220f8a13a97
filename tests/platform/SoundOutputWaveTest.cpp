// The WAV parser and the conversion to the device format: pure functions, no device.
#include "SoundOutputTestSupport.h"
#include "WaveConverter.h"
#include "WaveParser.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::ConvertWaveToDevice;
using platform::ParseWaveImage;
using platform::WaveView;
using namespace soundtest;

// Rejected rows stop after Valid and leave the remaining fields at zero, which the test does not
// read when there is no view.
struct ParseCase {
    const char* Name;
    std::vector<std::uint8_t> Image;
    bool Valid;
    std::uint16_t Channels = 0;
    std::uint16_t Bits = 0;
    std::uint32_t Rate = 0;
    std::size_t DataOffset = 0; // where the samples start in the image
    std::size_t Frames = 0;
};

// The size is in bytes, not frames, so a row can ask for data that ends inside a frame: 7 bytes of
// 16-bit mono, or 10 bytes of 16-bit stereo.
std::vector<std::uint8_t> WithFormat(WaveFormat format, std::size_t dataBytes = 8) {
    return MakeWave(format, std::vector<std::uint8_t>(dataBytes, 0x11));
}

// Cuts a copy of the image. The sizes in its header stay as they were, so they announce more bytes
// than the buffer still holds.
std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> image, std::size_t size) {
    image.resize(size);
    return image;
}

// Writes the data chunk by hand so that its declared size and the bytes really present can
// disagree. With 1000 declared and 10 present, the parser is expected to count only what is there:
// 10 / 2 = 5 frames of 16-bit mono.
std::vector<std::uint8_t> DataDeclaring(std::uint32_t declared, std::size_t present) {
    std::vector<std::uint8_t> image = RiffStart();
    PutChunk(image, "fmt ", FmtBody({}));
    PutId(image, "data");
    Put32(image, declared);
    image.resize(image.size() + present, 0x22);
    FixRiffSize(image);
    return image;
}

// An odd-sized chunk before "fmt " and another between "fmt " and "data", as other writers put
// LIST or fact chunks there.
std::vector<std::uint8_t> WithExtraChunks() {
    std::vector<std::uint8_t> image = RiffStart();
    // Five bytes need a pad byte to keep the next chunk on an even offset, so this chunk takes 8 +
    // 5 + 1 = 14 bytes. A parser that skipped only 13 would look for the next id one byte too
    // early. The samples then start at 12 + 14 + 24 + 12 + 8 = 70.
    PutChunk(image, "LIST", std::vector<std::uint8_t>(5, 0x33));
    PutChunk(image, "fmt ", FmtBody({1, 2, 44100, 16}));
    PutChunk(image, "fact", std::vector<std::uint8_t>(4, 0x44));
    PutChunk(image, "data", std::vector<std::uint8_t>(16, 0x55));
    FixRiffSize(image);
    return image;
}

// The parser must remember where the samples are until it has met the format. They start at 12 + 8
// = 20, and 6 bytes of 8-bit mono are 6 frames.
std::vector<std::uint8_t> DataBeforeFormat() {
    std::vector<std::uint8_t> image = RiffStart();
    PutChunk(image, "data", std::vector<std::uint8_t>(6, 0x55));
    PutChunk(image, "fmt ", FmtBody({1, 1, 8000, 8}));
    FixRiffSize(image);
    return image;
}

// Builds an image that lacks the named chunk. The id is compared with its trailing space, so "fmt"
// without it would leave both chunks in.
std::vector<std::uint8_t> Without(const char* id) {
    std::vector<std::uint8_t> image = RiffStart();
    if (std::strcmp(id, "fmt ") != 0) {
        PutChunk(image, "fmt ", FmtBody({}));
    }
    if (std::strcmp(id, "data") != 0) {
        PutChunk(image, "data", std::vector<std::uint8_t>(4, 0));
    }
    FixRiffSize(image);
    return image;
}

// A chunk whose size runs past the end of the buffer, before "fmt " was seen.
std::vector<std::uint8_t> HugeChunkFirst() {
    std::vector<std::uint8_t> image = RiffStart();
    PutId(image, "junk");
    // The chunk's body starts at offset 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32-bit arithmetic,
    // which would send a careless parser backwards. The well-formed chunks that follow must not
    // rescue the image, since they lie inside the span this chunk claims.
    Put32(image, 0xFFFFFFF0u);
    PutChunk(image, "fmt ", FmtBody({}));
    PutChunk(image, "data", std::vector<std::uint8_t>(4, 0));
    return image;
}

// Overwrites four bytes in place and leaves the sizes and the other ids intact, so the changed id
// is the only reason to refuse the image. Offset 0 holds the RIFF id and offset 8 the WAVE id.
std::vector<std::uint8_t> Renamed(std::size_t at, const char* id) {
    std::vector<std::uint8_t> image = WithFormat({});
    std::memcpy(image.data() + at, id, 4);
    return image;
}

std::vector<ParseCase> ParseCases() {
    std::vector<std::uint8_t> tonegenLike = WithFormat({1, 1, 96000, 16}, 200);
    // The frame count must come from the declared 200 bytes, giving 100 frames; counting up to the
    // end of the buffer would give 116.
    tonegenLike.resize(tonegenLike.size() + 32, 0x00); // the tail beyond the declared sizes
    // The usual data offset of 44 is 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data
    // chunk header; an 18-byte format body moves it to 46. Frames are whole ones only: 7 bytes of
    // 16-bit mono give 3, and 10 bytes of 16-bit stereo give 2. An image with no samples is still
    // valid. The rows with zero bits or zero channels pass a block align of 2, so that field is
    // not itself zero.
    return {
        {"16-bit mono 96 kHz", WithFormat({1, 1, 96000, 16}, 8), true, 1, 16, 96000, 44, 4},
        {"8-bit stereo 44.1 kHz", WithFormat({1, 2, 44100, 8}, 8), true, 2, 8, 44100, 44, 4},
        {"16-bit stereo", WithFormat({1, 2, 22050, 16}, 8), true, 2, 16, 22050, 44, 2},
        {"image with a tail after the data", tonegenLike, true, 1, 16, 96000, 44, 100},
        {"no whole frame of data", WithFormat({1, 2, 96000, 16}, 0), true, 2, 16, 96000, 44, 0},
        {"odd data length drops the partial frame", WithFormat({1, 1, 96000, 16}, 7), true, 1, 16,
         96000, 44, 3},
        {"partial stereo frame dropped", WithFormat({1, 2, 96000, 16}, 10), true, 2, 16, 96000, 44,
         2},
        {"data size beyond the buffer is cut", DataDeclaring(1000, 10), true, 1, 16, 96000, 44, 5},
        {"data size 0xFFFFFFFF is cut", DataDeclaring(0xFFFFFFFFu, 6), true, 1, 16, 96000, 44, 3},
        {"fmt chunk of 18 bytes", WithFormat({1, 1, 96000, 16, -1, 18}, 4), true, 1, 16, 96000, 46,
         2},
        {"extra chunks with padding", WithExtraChunks(), true, 2, 16, 44100, 12 + 14 + 24 + 12 + 8,
         4},
        {"data before fmt", DataBeforeFormat(), true, 1, 8, 8000, 20, 6},
        {"lowest rate", WithFormat({1, 1, platform::MinWaveRate, 8}), true, 1, 8,
         platform::MinWaveRate, 44, 8},
        {"highest rate", WithFormat({1, 1, platform::MaxWaveRate, 8}), true, 1, 8,
         platform::MaxWaveRate, 44, 8},
        {"empty buffer", {}, false},
        {"garbage", Pattern8(64, 3), false},
        {"truncated header", Truncated(WithFormat({}), 30), false},
        {"header without the data chunk header", Truncated(WithFormat({}), 40), false},
        {"not RIFF", Renamed(0, "RIFX"), false},
        {"not WAVE", Renamed(8, "AVI "), false},
        {"no fmt chunk", Without("fmt "), false},
        {"no data chunk", Without("data"), false},
        {"fmt chunk too short", WithFormat({1, 1, 96000, 16, -1, 14}), false},
        {"float format 3", WithFormat({3, 1, 96000, 32}), false},
        {"extensible format", WithFormat({0xFFFE, 1, 96000, 16, -1, 40}), false},
        {"24-bit", WithFormat({1, 1, 96000, 24}), false},
        {"32-bit", WithFormat({1, 1, 96000, 32}), false},
        {"0 bits", WithFormat({1, 1, 96000, 0, 2}), false},
        {"zero channels", WithFormat({1, 0, 96000, 16, 2}), false},
        {"three channels", WithFormat({1, 3, 96000, 16}), false},
        {"rate 0", WithFormat({1, 1, 0, 16}), false},
        {"rate below the lowest", WithFormat({1, 1, platform::MinWaveRate - 1, 16}), false},
        {"rate above the highest", WithFormat({1, 1, platform::MaxWaveRate + 1, 16}), false},
        {"block align too small", WithFormat({1, 2, 96000, 16, 2}), false},
        {"block align zero", WithFormat({1, 1, 96000, 16, 0}), false},
        {"chunk running past the end before fmt", HugeChunkFirst(), false},
    };
}

TEST(WaveParser, ReadsOrRejectsEachImage) {
    // The range-for keeps the returned table alive for the whole loop, which matters because each
    // view points into its row's image.
    for (const ParseCase& c : ParseCases()) {
        SCOPED_TRACE(c.Name);
        const std::optional<WaveView> view = ParseWaveImage(c.Image.data(), c.Image.size());
        // This has to precede the skip below, or a valid image that was wrongly refused would pass
        // unnoticed.
        ASSERT_EQ(view.has_value(), c.Valid);
        if (!view) {
            continue;
        }
        EXPECT_EQ(view->Channels, c.Channels);
        EXPECT_EQ(view->BitsPerSample, c.Bits);
        EXPECT_EQ(view->SampleRate, c.Rate);
        // The difference is meaningful only because the view refers to the caller's buffer and not
        // to a copy, so the image must outlive the view.
        EXPECT_EQ(view->Data - c.Image.data(), static_cast<std::ptrdiff_t>(c.DataOffset));
        EXPECT_EQ(view->FrameCount, c.Frames);
    }
}

TEST(WaveParser, RejectsNull) {
    // The size is that of a complete header, so a check on length alone would not refuse this
    // call.
    EXPECT_FALSE(ParseWaveImage(nullptr, 44).has_value());
}

// Every prefix of a valid image, and every single-byte corruption of its header, parses or is
// rejected without reading outside the buffer (the sanitizers watch the reads; the view must lie
// inside the bytes it was given).
TEST(WaveParser, StaysInsideTheBufferForEveryPrefixAndCorruption) {
    // The 40 bytes are 10 stereo frames, which makes the image 84 bytes long.
    const std::vector<std::uint8_t> image = WithFormat({1, 2, 48000, 16}, 40);
    for (std::size_t size = 0; size <= image.size(); ++size) {
        SCOPED_TRACE("prefix of " + std::to_string(size) + " bytes");
        // A fresh copy of exactly size bytes, so that reading past it is an overflow.
        std::vector<std::uint8_t> prefix(image.begin(), image.begin() + static_cast<long>(size));
        const std::optional<WaveView> view = ParseWaveImage(prefix.data(), prefix.size());
        // The header is complete from 44 bytes on. After that the declared data size exceeds what
        // is present and is cut to whole frames: a prefix of 51 bytes has 7 bytes of data and so 1
        // frame.
        ASSERT_EQ(view.has_value(), size >= 44);
        if (view) {
            EXPECT_EQ(view->FrameCount, (size - 44) / 4);
        }
    }
    for (std::size_t at = 0; at < 44; ++at) {
        // No outcome is demanded here, because some of these writes leave the image valid; putting
        // 0x00 over a byte that is already zero changes nothing.
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<std::uint8_t> broken = image;
            broken[at] = static_cast<std::uint8_t>(value);
            const std::optional<WaveView> view = ParseWaveImage(broken.data(), broken.size());
            if (view) {
                // Computed from the view and not from the original format, since the changed byte
                // may be one that describes channels or bits.
                const std::size_t align = view->Channels * view->BitsPerSample / 8u;
                EXPECT_GE(view->Data, broken.data());
                EXPECT_LE(view->Data + view->FrameCount * align, broken.data() + broken.size())
                    << "byte " << at << " set to " << value;
            }
        }
    }
}

struct ConvertCase {
    const char* Name;
    WaveFormat Format;
    std::vector<std::uint8_t> Data;
    std::vector<std::int16_t> Expected; // interleaved left, right
};

// Eight-bit samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and 255
// becomes 32512. In mono each byte fills both channels, giving 512 values; in stereo the 256 bytes
// already form 128 left and right pairs.
std::vector<std::int16_t> AllBytesConverted(bool stereo) {
    std::vector<std::int16_t> out;
    for (int b = 0; b < 256; ++b) {
        out.push_back(static_cast<std::int16_t>((b - 128) * 256));
        if (!stereo) {
            out.push_back(static_cast<std::int16_t>((b - 128) * 256));
        }
    }
    return out;
}

std::vector<std::uint8_t> AllBytes() {
    std::vector<std::uint8_t> out(256);
    // The counter is an int because a std::uint8_t would wrap to 0 after 255 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) {
        out[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    }
    return out;
}

// Repeats each sample side by side, which is how one mono frame looks in interleaved stereo.
std::vector<std::int16_t> Doubled(const std::vector<std::int16_t>& mono) {
    std::vector<std::int16_t> out;
    for (std::int16_t s : mono) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

TEST(WaveConverter, IsExactAtTheDeviceRate) {
    // The same 1000 values serve as 1000 mono frames and as 500 stereo frames.
    const std::vector<std::int16_t> samples = Pattern16(1000, 7);
    const ConvertCase cases[] = {
        {"16-bit mono goes to both channels",
         {1, 1, 96000, 16},
         Bytes16(samples),
         Doubled(samples)},
        {"16-bit stereo is kept", {1, 2, 96000, 16}, Bytes16(samples), samples},
        {"8-bit mono, every byte value", {1, 1, 96000, 8}, AllBytes(), AllBytesConverted(false)},
        {"8-bit stereo, every byte value", {1, 2, 96000, 8}, AllBytes(), AllBytesConverted(true)},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::uint8_t> image = MakeWave(c.Format, c.Data);
        const std::optional<WaveView> view = ParseWaveImage(image.data(), image.size());
        ASSERT_TRUE(view.has_value());
        const std::optional<std::vector<std::int16_t>> converted = ConvertWaveToDevice(*view);
        ASSERT_TRUE(converted.has_value());
        EXPECT_EQ(*converted, c.Expected);
    }
}

// Other rates are resampled: the length scales with the rate and a steady level stays steady
// to the end.
TEST(WaveConverter, ResamplesOtherRates) {
    // The rates lie on both sides of the 96000 Hz device rate, so both stretching and shrinking
    // are covered.
    for (std::uint32_t rate : {8000u, 22050u, 44100u, 48000u, 192000u}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        const std::size_t frames = rate / 10; // 100 ms
        const std::vector<std::uint8_t> image =
            MakeWave({1, 1, rate, 16}, Bytes16(std::vector<std::int16_t>(frames, 8000)));
        const std::optional<WaveView> view = ParseWaveImage(image.data(), image.size());
        ASSERT_TRUE(view.has_value());
        const std::optional<std::vector<std::int16_t>> converted = ConvertWaveToDevice(*view);
        ASSERT_TRUE(converted.has_value());
        const double outFrames = static_cast<double>(converted->size()) / 2;
        // A tenth of a second at 96000 Hz is 9600 frames, whatever the source rate. The 2 % margin
        // allows the resampler 192 frames either way.
        EXPECT_NEAR(outFrames, 9600.0, 9600.0 * 0.02);
        // Dividing by 4 before doubling gives an even index, which is a left sample. With 19202
        // values this yields 9600, while half the size would be 9601, a right sample, and the
        // comparison with the next value would straddle two frames.
        const std::size_t middle = converted->size() / 4 * 2;
        EXPECT_NEAR((*converted)[middle], 8000, 80);
        EXPECT_EQ((*converted)[middle], (*converted)[middle + 1]);
        // 200 values are 100 frames, about a millisecond before the end. A resampler that was not
        // flushed would leave this part short or silent.
        EXPECT_NEAR((*converted)[converted->size() - 200], 8000, 80) << "the end went missing";
    }
}

} // namespace
