#include "Synthesis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include <emmintrin.h>

#include "Exceptions.h"
#include "SynthesisVoices.h"

// The partials are rendered together block by block: each block's lanes stay in the cache while
// every partial adds to them, and the data is written once, a whole frame at a time. Each noise
// partial starts from the state the partials before it leave, which is known in advance because
// a sounding noise partial draws exactly one value per frame.

namespace tonegen {

static_assert(std::endian::native == std::endian::little,
              "16-bit lanes are written to the data as host integers");

namespace {

// 2*pi rounded to 64 significant bits.
constexpr long double TwoPi = 6.283185307179586476925286766559L;

// The range of a value that truncates to a 64-bit integer: (-2^63 - 1, 2^63).
bool FitsInt64(long double x) {
    return std::isfinite(x) && x > -9223372036854775809.0L && x < 9223372036854775808.0L;
}

std::int64_t TruncToInt64(long double x) {
    if (!FitsInt64(x)) {
        throw platform::EInvalidOp("Invalid floating point operation");
    }
    return static_cast<std::int64_t>(x);
}

std::int32_t LevelFrequency(const ToneParameters& tone, int level) {
    const long double factor = tone.AMFrequencies[static_cast<std::size_t>(level)];
    if (tone.AMUseMultiplier != tgFalse) {
        const std::int64_t f = TruncToInt64(static_cast<long double>(tone.Frequency) * factor);
        return static_cast<std::int32_t>(f < 20 ? 20 : (f > 20000 ? 20000 : f));
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(TruncToInt64(factor)));
}

// Frames of a block: all voices render one block before the next, so the block's lanes stay in
// the first-level cache while the partials add up.
constexpr std::int64_t BlockFrames = 8192;

// Where a block's lanes start out: silence, or the first channel of the frames already there.
template <typename Lane>
void LoadLanes(Lane* lanes, std::int64_t count, const std::uint8_t* data, std::int64_t first,
               std::int64_t frames, const SampleFormat& format, bool fromData) {
    std::fill(lanes, lanes + count, static_cast<Lane>(format.FillByte()));
    if (fromData) {
        const std::int64_t frameSize = format.FrameSize();
        for (std::int64_t i = 0; i < count && first + i < frames; ++i) {
            std::memcpy(&lanes[i], data + (first + i) * frameSize, sizeof(Lane));
        }
    }
}

// A stereo frame is its lane twice: interleaving a vector of lanes with itself makes the frames.
template <typename Lane> __m128i LowFrames(__m128i lanes) {
    return sizeof(Lane) == 2 ? _mm_unpacklo_epi16(lanes, lanes) : _mm_unpacklo_epi8(lanes, lanes);
}
template <typename Lane> __m128i HighFrames(__m128i lanes) {
    return sizeof(Lane) == 2 ? _mm_unpackhi_epi16(lanes, lanes) : _mm_unpackhi_epi8(lanes, lanes);
}

template <bool Stream> void Put(std::uint8_t* at, __m128i bytes) {
    if constexpr (Stream) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(at), bytes);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
    }
}

// Writes count frames from their lanes, every channel of a frame the same. Streaming stores
// write past the cache, which saves reading in what is about to be overwritten anyway; they need
// 16-byte alignment, so the frames up to the first aligned one go one by one (data must be
// aligned to the frame size for streaming; the others merely run faster aligned).
template <typename Lane, bool Stereo, bool Stream>
void StoreFrames(const Lane* lanes, std::int64_t count, std::uint8_t* data) {
    constexpr std::int64_t frameSize = sizeof(Lane) * (Stereo ? 2 : 1);
    constexpr std::int64_t perVector = 16 / sizeof(Lane);
    const auto storeFrame = [&](std::int64_t i) {
        for (std::int64_t c = 0; c < (Stereo ? 2 : 1); ++c) {
            std::memcpy(data + i * frameSize + c * sizeof(Lane), lanes + i, sizeof(Lane));
        }
    };
    std::int64_t i = 0;
    for (; i < count && i < 16 && reinterpret_cast<std::uintptr_t>(data + i * frameSize) % 16 != 0;
         ++i) {
        storeFrame(i);
    }
    for (; i + perVector <= count; i += perVector) {
        const __m128i vector = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + i));
        std::uint8_t* at = data + i * frameSize;
        if constexpr (Stereo) {
            Put<Stream>(at, LowFrames<Lane>(vector));
            Put<Stream>(at + 16, HighFrames<Lane>(vector));
        } else {
            Put<Stream>(at, vector);
        }
    }
    for (; i < count; ++i) {
        storeFrame(i);
    }
}

template <typename Lane>
void StoreFrames(const Lane* lanes, std::int64_t count, std::uint8_t* data, bool stereo,
                 bool stream) {
    if (stereo) {
        stream ? StoreFrames<Lane, true, true>(lanes, count, data)
               : StoreFrames<Lane, true, false>(lanes, count, data);
    } else {
        stream ? StoreFrames<Lane, false, true>(lanes, count, data)
               : StoreFrames<Lane, false, false>(lanes, count, data);
    }
}

// Images up to this size stay in the cache for whoever reads them next.
constexpr std::int64_t StreamingBytes = 1 << 20;

// Renders voices over all frames from silence. Where a block ends on a multiple of VoiceOverrun
// frames no voice runs past it, so the next block starts with no sums in it and its first voice
// can start the lanes, and the last voice can write the frames; only a last block that ends
// elsewhere goes through the accumulator. Large images go through it too, to be streamed: frames
// written by the voices would pass through the cache and push out the voices' tables, which a
// single voice has too few of to matter. A shaped tone goes through it too, so that each block is
// shaped as lanes, one per frame, while it is in the first-level cache.
template <typename Lane>
void RenderFromSilence(Lane* lanes, std::uint8_t* data, std::int64_t frames,
                       const SampleFormat& format,
                       const std::vector<std::unique_ptr<Voice>>& voices, bool stream,
                       const BlockShaper& shape) {
    const std::int64_t frameSize = format.FrameSize();
    if (voices.empty()) {
        std::memset(data, format.FillByte(), static_cast<std::size_t>(frames * frameSize));
        return;
    }
    auto* accumulator = reinterpret_cast<std::uint8_t*>(lanes);
    VoicePass start;
    start.FromSilence = true;
    start.Fill = format.FillByte();
    for (std::int64_t first = 0; first < frames; first += BlockFrames) {
        const std::int64_t end = std::min(first + BlockFrames, frames);
        const bool direct = !shape && (!stream || voices.size() == 1) && end % VoiceOverrun == 0;
        VoicePass pass = start;
        if (direct) {
            pass.Frames = data + first * frameSize;
            pass.Channels = format.Channels();
        }
        RenderTogether(voices, accumulator, first, end, pass);
        if (shape) {
            shape(accumulator, first, end);
        }
        if (!direct) {
            StoreFrames(lanes, end - first, data + first * frameSize, format.Stereo, stream);
        }
    }
    if (stream) {
        _mm_sfence();
    }
}

// Renders voices over all frames, block by block, starting from silence or from the data.
template <typename Lane>
void RenderVoices(std::uint8_t* data, std::int64_t frames, const SampleFormat& format,
                  const std::vector<std::unique_ptr<Voice>>& voices, bool fromData,
                  const BlockShaper& shape) {
    alignas(64) Lane lanes[BlockFrames + VoiceOverrun];
    // Streaming needs frames that reach a 16-byte boundary.
    const bool stream =
        frames * format.FrameSize() >= StreamingBytes &&
        reinterpret_cast<std::uintptr_t>(data) % static_cast<std::uintptr_t>(format.FrameSize()) ==
            0;
    auto* accumulator = reinterpret_cast<std::uint8_t*>(lanes);
    LoadLanes(lanes, BlockFrames + VoiceOverrun, data, 0, frames, format, fromData);
    if (!fromData) {
        RenderFromSilence(lanes, data, frames, format, voices, stream, shape);
        return;
    }
    for (std::int64_t first = 0; first < frames; first += BlockFrames) {
        const std::int64_t end = std::min(first + BlockFrames, frames);
        for (const std::unique_ptr<Voice>& voice : voices) {
            voice->Render(accumulator, first, end);
        }
        StoreFrames(lanes, end - first, data + first * format.FrameSize(), format.Stereo, stream);
        // What the voices wrote past the block is the start of the next one.
        std::memmove(lanes, lanes + BlockFrames, VoiceOverrun * sizeof(Lane));
        LoadLanes(lanes + VoiceOverrun, BlockFrames, data, first + BlockFrames + VoiceOverrun,
                  frames, format, fromData);
    }
    if (stream) {
        _mm_sfence();
    }
}

// A shaper only goes with a render from silence.
void RenderVoices(std::uint8_t* data, std::int64_t frames, const SampleFormat& format,
                  const std::vector<std::unique_ptr<Voice>>& voices, bool fromData,
                  const BlockShaper& shape = {}) {
    if (format.Bits16) {
        RenderVoices<std::uint16_t>(data, frames, format, voices, fromData, shape);
    } else {
        RenderVoices<std::uint8_t>(data, frames, format, voices, fromData, shape);
    }
}

// The frames that synthesis writes: the last one may straddle the end of the data.
std::int64_t FramesWritten(std::int32_t size, const SampleFormat& format) {
    return size <= 0 ? 0 : (size + format.FrameSize() - 1) / format.FrameSize();
}

bool CpuHasExtensions() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse3") != 0 && __builtin_cpu_supports("avx2") != 0;
}

bool& CpuExtensionsFlag() {
    static bool enabled = CpuHasExtensions();
    return enabled;
}

} // namespace

bool CpuExtensionsInUse() {
    return CpuExtensionsFlag();
}

void SetCpuExtensions(bool enabled) {
    CpuExtensionsFlag() = enabled && CpuHasExtensions();
}

SampleFormat MakeSampleFormat(TTGResolution resolution, TTGQuality quality, TTGBool stereo) {
    SampleFormat format;
    format.Bits16 = resolution == tg16Bit;
    format.Stereo = stereo != tgFalse;
    format.Rate = quality == tgHiQ ? 96000 : 44100;
    return format;
}

std::int32_t SampleDataSize(const SampleFormat& format, std::int16_t duration) {
    const std::int64_t perChannel =
        static_cast<std::int64_t>(format.BytesPerSample()) * duration * (format.Rate / 100) / 10;
    return static_cast<std::int32_t>(perChannel * format.Channels());
}

Partial MakePartial(const ToneParameters& tone, int index) {
    std::int32_t total = 0;
    for (const std::int16_t amplitude : tone.AMAmplitudes) {
        total += amplitude;
    }
    Partial partial;
    if (index == 0) {
        partial.Amplitude = 100 - total;
        partial.Frequency = tone.Frequency;
        partial.Wave = tone.Waveform;
        return partial;
    }
    const int level = index - 1;
    partial.Amplitude = tone.AMAmplitudes[static_cast<std::size_t>(level)];
    if (total > 100) {
        partial.Amplitude = partial.Amplitude * 100 / total;
    }
    partial.Frequency = LevelFrequency(tone, level);
    partial.Wave = tone.AMWaveforms[static_cast<std::size_t>(level)];
    return partial;
}

PartialShape ShapePartial(const Partial& partial, const SampleFormat& format) {
    const std::int64_t spanFactor = format.Bits16 ? 65534 : 254;
    const std::int64_t lowFactor = format.Bits16 ? -32767 : -127;
    PartialShape shape;
    shape.Span = static_cast<long double>(partial.Amplitude * spanFactor) / 100;
    shape.Low = static_cast<long double>(partial.Amplitude * lowFactor) / 100;
    shape.T = static_cast<long double>(format.Rate) / partial.Frequency;
    const auto whole = static_cast<std::int64_t>(shape.T);
    shape.Half = static_cast<std::int64_t>(static_cast<long double>(shape.T) + 0.5L) / 2;
    switch (partial.Wave) {
    case tgSine:
        shape.Omega = TwoPi / static_cast<long double>(whole);
        break;
    case tgSquare:
        shape.High = static_cast<long double>(shape.Span) / 2;
        break;
    case tgTriangle:
        if (shape.Half == 0) {
            throw platform::EZeroDivide("Floating point division by zero");
        }
        shape.Step = static_cast<long double>(shape.Span) / static_cast<long double>(shape.Half);
        break;
    case tgSawtooth:
        shape.Step = static_cast<long double>(shape.Span) / static_cast<long double>(whole);
        break;
    default:
        break;
    }
    return shape;
}

void AddPartial(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                const Partial& partial, NoiseGenerator& noise) {
    if (!partial.Sounds()) {
        return;
    }
    const std::int64_t frames = FramesWritten(size, format);
    std::vector<std::unique_ptr<Voice>> voices;
    voices.push_back(MakeVoice(partial, format, frames, noise));
    RenderVoices(data, frames, format, voices, true);
}

void SynthesizeTone(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                    const ToneParameters& tone, const BlockShaper& shape) {
    const std::int64_t frames = FramesWritten(size, format);
    std::vector<std::unique_ptr<Voice>> voices;
    std::exception_ptr failure;
    NoiseGenerator noise;
    try {
        for (int index = 0; index < PartialCount; ++index) {
            const Partial partial = MakePartial(tone, index);
            if (partial.Sounds()) {
                voices.push_back(MakeVoice(partial, format, frames, noise));
            }
        }
    } catch (const platform::Exception&) {
        // The partials before the one that cannot be built are still added, as they would be
        // one after the other.
        failure = std::current_exception();
    }
    RenderVoices(data, frames, format, voices, false, failure ? BlockShaper{} : shape);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace tonegen
