#pragma once
// Synthesis of a tone's sample data: the sample layout, the partial tones that the component's
// parameters make, and their sum. Everything here is a pure function of its arguments, so the
// same parameters give the same bytes on every build and every run.
//
// Arithmetic follows one convention throughout: intermediate results are formed in long double
// (80-bit extended on x86-64), every named quantity is rounded to double when it is stored, and
// every conversion to an integer truncates toward zero. Sums of partials wrap, never clip.

#include <array>
#include <cstdint>
#include <functional>

#include "Tonegen.h"

namespace tonegen {

// The layout of the sample data: 16-bit signed little-endian or 8-bit unsigned samples, one or
// two channels per frame, 96000 or 44100 frames per second.
struct SampleFormat {
    bool Bits16 = true;
    bool Stereo = false;
    std::int32_t Rate = 96000;

    int BytesPerSample() const { return Bits16 ? 2 : 1; }
    int Channels() const { return Stereo ? 2 : 1; }
    int FrameSize() const { return BytesPerSample() * Channels(); }
    // The value of silence, which every byte of a new image starts with.
    std::uint8_t FillByte() const { return Bits16 ? 0x00 : 0x80; }
};

// Any resolution other than tg16Bit is 8-bit, any quality other than tgHiQ is 44100 Hz, any
// non-zero Stereo is two channels.
SampleFormat MakeSampleFormat(TTGResolution resolution, TTGQuality quality, TTGBool stereo);

// Bytes of sample data for a tone of duration ms: B * duration * (rate / 100) / 10 per channel,
// doubled for stereo. At 44100 Hz in 16-bit this can be odd, so the data need not end on a frame
// boundary; the last frame is then written whole, partly into the image's tail.
std::int32_t SampleDataSize(const SampleFormat& format, std::int16_t duration);

// The component's fields that decide the samples (the envelope aside), with their defaults.
struct ToneParameters {
    std::int16_t Frequency = 440;
    TTGWave Waveform = tgSine;
    std::array<std::int16_t, TGAMLevelCount> AMAmplitudes{};
    std::array<TTGWave, TGAMLevelCount> AMWaveforms{};
    std::array<float, TGAMLevelCount> AMFrequencies{0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    TTGBool AMUseMultiplier = tgTrue;
};

// One partial tone: amplitude in percent of full scale, frequency in whole Hz, waveform (any
// value outside TTGWave sounds as noise). A partial with amplitude or frequency <= 0 is silent.
struct Partial {
    std::int32_t Amplitude = 0;
    std::int32_t Frequency = 0;
    TTGWave Wave = tgSine;

    bool Sounds() const { return Amplitude > 0 && Frequency > 0; }
};

// Partials in synthesis order: the main tone, then the eight AM levels.
inline constexpr int PartialCount = 1 + TGAMLevelCount;

// Partial index of a tone (0 the main tone, 1..8 the AM levels). The main tone takes what the
// level amplitudes leave of 100; levels above a total of 100 are scaled down. A level frequency
// is a factor of the main frequency (then clamped to 20..20000 Hz) while AMUseMultiplier is
// set, else Hz cut to a signed 16-bit integer. Throws platform::EInvalidOp when the level
// frequency (or its product) is not finite or has no 64-bit integer form.
Partial MakePartial(const ToneParameters& tone, int index);

// The reproducible noise source of a build: a 32-bit linear congruential generator that every
// build restarts at 1 and all partials share in synthesis order.
struct NoiseGenerator {
    std::uint32_t State = 1;

    // A value in 0..range-1 (range below 2^32): the upper half of the new state times range.
    std::uint32_t Draw(std::uint32_t range) {
        State = State * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(State) * range) >> 32);
    }
};

// The constants of one partial, fixed for its whole length.
struct PartialShape {
    double Span = 0;  // peak-to-peak extent of the wave in sample units
    double Low = 0;   // the wave's lowest value, where square, triangle and sawtooth start
    double High = 0;  // the square's upper value
    double T = 0;     // period in samples (not a whole number in general)
    double Omega = 0; // sine phase step per sample
    double Step = 0;  // ramp step per sample of triangle and sawtooth
    std::int64_t Half = 0;
};

// The constants of a sounding partial. Throws platform::EZeroDivide for a triangle whose half
// period comes out as 0 samples.
PartialShape ShapePartial(const Partial& partial, const SampleFormat& format);

// Adds one partial into the sample data at data, of size bytes, continuing noise from noise.
// When size does not end on a frame boundary the last frame is written whole, so the buffer must
// hold a frame more than size (the image's tail does). Throws as ShapePartial does.
void AddPartial(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                const Partial& partial, NoiseGenerator& noise);

// Changes frames from .. to - 1 of a tone in place, given as one lane per frame (each channel of
// a synthesised frame is the same): 16-bit words or bytes, as the format says, lanes[0] being
// frame from.
using BlockShaper = std::function<void(std::uint8_t* lanes, std::int64_t from, std::int64_t to)>;

// Writes the sample data of tone: silence plus every partial, in synthesis order and with one
// noise source. As with AddPartial, a last frame that straddles the end is written whole. When a
// partial throws, the data holds the partials before it. A shaper, when given, shapes every
// block of finished frames while they are still in the cache, and is left out when a partial
// throws.
void SynthesizeTone(std::uint8_t* data, std::int32_t size, const SampleFormat& format,
                    const ToneParameters& tone, const BlockShaper& shape = {});

// Whether synthesis and the envelope use instructions beyond the x86-64 baseline (SSE3's
// truncating conversion of extended values, AVX2's 256-bit vectors), which they do where the CPU
// has them all. Both ways give the same bytes; tests turn them off to check the baseline way
// too. Enabling has no effect on a CPU without them.
bool CpuExtensionsInUse();
void SetCpuExtensions(bool enabled);

} // namespace tonegen
