#include "WaveConverter.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <new>

namespace platform {

namespace {

constexpr std::size_t TailFrames = 8192;

std::int16_t SampleAt(const WaveView& wave, std::size_t index) {
    if (wave.BitsPerSample == 8) {
        return static_cast<std::int16_t>((wave.Data[index] - 128) * 256);
    }
    const std::uint8_t* p = wave.Data + 2 * index;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

std::vector<std::int16_t> ToStereo16(const WaveView& wave) {
    std::vector<std::int16_t> out(wave.FrameCount * 2);
    if (wave.Channels == 1) {
        for (std::size_t i = 0; i < wave.FrameCount; ++i) {
            out[2 * i] = out[2 * i + 1] = SampleAt(wave, i);
        }
    } else {
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = SampleAt(wave, i);
        }
    }
    return out;
}

struct StreamDeleter {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

// Moves whatever the stream has converted so far to the end of out.
bool Drain(SDL_AudioStream* stream, std::vector<std::int16_t>& out) {
    const int available = SDL_AudioStreamAvailable(stream);
    if (available <= 0) {
        return available == 0;
    }
    const std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(available) / sizeof(std::int16_t));
    const int got = SDL_AudioStreamGet(stream, out.data() + old, available);
    if (got < 0) {
        return false;
    }
    out.resize(old + static_cast<std::size_t>(got) / sizeof(std::int16_t));
    return true;
}

std::optional<std::vector<std::int16_t>> Resample(const std::vector<std::int16_t>& in, int rate) {
    std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(SDL_NewAudioStream(
        AUDIO_S16SYS, DeviceChannels, rate, AUDIO_S16SYS, DeviceChannels, DeviceRate));
    if (!stream) {
        return std::nullopt;
    }
    std::vector<std::int16_t> out;
    out.reserve(in.size() / static_cast<std::size_t>(rate) * DeviceRate + 1024);
    // SDL counts bytes in an int; feed and drain it in pieces that always fit.
    constexpr std::size_t pieceBytes = std::size_t{1} << 20;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(in.data());
    const std::size_t total = in.size() * sizeof(std::int16_t);
    for (std::size_t done = 0; done < total;) {
        const std::size_t piece = std::min(pieceBytes, total - done);
        if (SDL_AudioStreamPut(stream.get(), bytes + done, static_cast<int>(piece)) != 0 ||
            !Drain(stream.get(), out)) {
            return std::nullopt;
        }
        done += piece;
    }
    // The resampler holds back the last few hundred input frames for its window, and a flush
    // gives them back only for input that went through its small staging buffer. Silence after
    // the sound pushes them out; the output is then cut to the sound's own length.
    const std::vector<std::int16_t> silence(TailFrames * DeviceChannels, 0);
    const int silenceBytes = static_cast<int>(silence.size() * sizeof(std::int16_t));
    if (SDL_AudioStreamPut(stream.get(), silence.data(), silenceBytes) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0 || !Drain(stream.get(), out)) {
        return std::nullopt;
    }
    const std::size_t frames = in.size() / DeviceChannels;
    const std::size_t wanted =
        (frames * DeviceRate + static_cast<std::size_t>(rate) / 2) / static_cast<std::size_t>(rate);
    if (out.size() < wanted * DeviceChannels) {
        return std::nullopt;
    }
    out.resize(wanted * DeviceChannels);
    return out;
}

} // namespace

std::optional<std::vector<std::int16_t>> ConvertWaveToDevice(const WaveView& wave) {
    try {
        std::vector<std::int16_t> stereo = ToStereo16(wave);
        if (wave.SampleRate == static_cast<std::uint32_t>(DeviceRate) || stereo.empty()) {
            return stereo;
        }
        return Resample(stereo, static_cast<int>(wave.SampleRate));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace platform
