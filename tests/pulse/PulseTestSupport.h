#pragma once
// The fixture of the real-server suites: a test folder, a server laid out in it (not yet
// running) and a recorder of its sink, with the sound output closed before and after.

#include "PulseServer.h"
#include "Recording.h"
#include "SoundOutputProbe.h"
#include "TempFolder.h"
#include "Tonegen.h"
#include "WaveConverter.h"
#include "WaveParser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace pulsetest {

using Clock = std::chrono::steady_clock;

inline long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A WAV image from the tone generator, and the device frames the output makes of it.
struct Tone {
    std::vector<std::uint8_t> Image;
    Samples Frames;
};

// A 16-bit stereo image at the device rate holding frames as they are.
inline Tone ToneOf(const Samples& frames) {
    Tone tone;
    tone.Frames = frames;
    const auto bytes = static_cast<std::uint32_t>(frames.size() * 2);
    const auto put = [&tone](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            tone.Image.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    const auto id = [&tone](const char* text) {
        tone.Image.insert(tone.Image.end(), text, text + 4);
    };
    id("RIFF");
    put(36 + bytes, 4);
    id("WAVE");
    id("fmt ");
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(96000, 4);
    put(96000 * 4, 4);
    put(4, 2);
    put(16, 2);
    id("data");
    put(bytes, 4);
    for (std::int16_t sample : frames) {
        put(static_cast<std::uint16_t>(sample), 2);
    }
    return tone;
}

// The generator sets the device volume as it prepares; the tests play at full volume.
inline Tone MakeTone(TToneGen& gen) {
    gen.Prepare();
    platform::waveOutSetVolume(0, 0xFFFFFFFF);
    Tone tone;
    tone.Image.assign(gen.GetDataBuffer(), gen.GetDataBuffer() + gen.GetDataSize());
    const auto wave = platform::ParseWaveImage(tone.Image.data(), tone.Image.size());
    if (wave) {
        tone.Frames = platform::ConvertWaveToDevice(*wave).value_or(Samples{});
    }
    return tone;
}

inline Tone MakeTone(std::int16_t frequency, std::int16_t milliseconds, TTGWave wave = tgSine) {
    TToneGen gen(nullptr);
    gen.SetFrequency(frequency);
    gen.SetDuration(milliseconds);
    gen.SetWaveform(wave);
    return MakeTone(gen);
}

// Whether the output says wanted within limit.
inline bool WaitForAvailability(platform::SoundAvailability wanted,
                                std::chrono::milliseconds limit) {
    const Clock::time_point start = Clock::now();
    while (platform::GetSoundAvailability() != wanted) {
        if (Clock::now() - start > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline bool PlaySync(const Tone& tone) {
    return platform::PlaySound(tone.Image.data(), tone.Image.size(), platform::SND_MEMORY);
}

inline bool PlayAsync(const Tone& tone) {
    return platform::PlaySound(tone.Image.data(), tone.Image.size(),
                               platform::SND_MEMORY | platform::SND_ASYNC);
}

inline bool PlayLooped(const Tone& tone) {
    return platform::PlaySound(tone.Image.data(), tone.Image.size(),
                               platform::SND_MEMORY | platform::SND_ASYNC | platform::SND_LOOP);
}

class PulseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.Valid());
        FServer = std::make_unique<PulseServer>(FFolder / "pulse");
        FRecorder = std::make_unique<Recorder>(FFolder / "recorded.raw");
        platform::CloseSoundOutput();
        platform::waveOutSetVolume(0, 0xFFFFFFFF);
    }

    void TearDown() override {
        platform::CloseSoundOutput();
        if (HasFailure()) {
            std::cerr << "server log:\n" << FServer->Log() << "\n";
        }
        FRecorder.reset();
        FServer.reset();
    }

    // Starts the server, the recorder and the warm-up; the output stays as it is.
    void StartServer() {
        ASSERT_TRUE(FServer->Start()) << FServer->Log();
        ASSERT_TRUE(FRecorder->Start());
        ASSERT_TRUE(FServer->Warm());
    }

    // Plays a short silence, so that the device is open and running before a measurement.
    static void OpenDevice() { PlaySync(ToneOf(Samples(2 * 96 * 50, 0))); }

    TempFolder FFolder;
    std::unique_ptr<PulseServer> FServer;
    std::unique_ptr<Recorder> FRecorder;
};

} // namespace pulsetest
