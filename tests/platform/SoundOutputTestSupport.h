#pragma once
// Helpers shared by the sound output suites: WAV images built chunk by chunk (so that a test can
// break any field), and a fixture that points SDL's disk driver at a fresh temporary file and
// reads back what the callback produced.

#include "RawSamples.h"
#include "SoundOutput.h"
#include "SoundOutputProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace soundtest {

struct WaveFormat {
    std::uint16_t Tag = 1;
    std::uint16_t Channels = 1;
    std::uint32_t Rate = 96000;
    std::uint16_t Bits = 16;
    int BlockAlign = -1; // -1: channels × bits / 8
    std::uint32_t FmtSize = 16;
};

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline void PutId(std::vector<std::uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(id[i]));
    }
}

inline std::vector<std::uint8_t> FmtBody(const WaveFormat& f) {
    std::vector<std::uint8_t> body;
    const auto align =
        static_cast<std::uint32_t>(f.BlockAlign >= 0 ? f.BlockAlign : f.Channels * (f.Bits / 8));
    Put16(body, f.Tag);
    Put16(body, f.Channels);
    Put32(body, f.Rate);
    Put32(body, f.Rate * align);
    Put16(body, align);
    Put16(body, f.Bits);
    body.resize(f.FmtSize, 0);
    return body;
}

// Appends a chunk; declared overrides the size written in its header. Odd bodies get their pad.
inline void PutChunk(std::vector<std::uint8_t>& out, const char* id,
                     const std::vector<std::uint8_t>& body, std::int64_t declared = -1) {
    PutId(out, id);
    Put32(out, static_cast<std::uint32_t>(declared >= 0 ? declared
                                                        : static_cast<std::int64_t>(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) {
        out.push_back(0);
    }
}

inline std::vector<std::uint8_t> RiffStart() {
    std::vector<std::uint8_t> out;
    PutId(out, "RIFF");
    Put32(out, 0);
    PutId(out, "WAVE");
    return out;
}

inline void FixRiffSize(std::vector<std::uint8_t>& image) {
    const auto size = static_cast<std::uint32_t>(image.size() - 8);
    for (int i = 0; i < 4; ++i) {
        image[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
}

// The canonical 44-byte header followed by data.
inline std::vector<std::uint8_t> MakeWave(const WaveFormat& format,
                                          const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> image = RiffStart();
    PutChunk(image, "fmt ", FmtBody(format));
    PutChunk(image, "data", data);
    FixRiffSize(image);
    return image;
}

inline std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    for (std::int16_t s : samples) {
        Put16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

// A spread of samples that tells channels and neighbours apart and reaches both extremes.
inline std::vector<std::int16_t> Pattern16(std::size_t count, std::uint32_t seed) {
    std::vector<std::int16_t> out(count);
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(x >> 16));
    }
    if (count >= 2) {
        out[0] = -32768;
        out[1] = 32767;
    }
    return out;
}

inline std::vector<std::uint8_t> Pattern8(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>((i * 37 + seed) & 0xFF);
    }
    return out;
}

// A 16-bit mono image at the device rate of the given length, non-silent in every frame.
inline std::vector<std::uint8_t> Tone(int milliseconds, std::uint32_t seed = 1) {
    std::vector<std::int16_t> samples =
        Pattern16(96 * static_cast<std::size_t>(milliseconds), seed);
    for (std::int16_t& s : samples) {
        if (s == 0) {
            s = 1;
        }
    }
    return MakeWave({}, Bytes16(samples));
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::optional<platform::PlayRecord> LastRecord() {
    return platform::FindPlay(platform::LastPlaySerial());
}

// The record of play serial once its last frame has been taken: a synchronous play returns
// when the rest of its sound fits in the next device buffer, a little before that.
inline std::optional<platform::PlayRecord> FinishedRecord(std::uint64_t serial) {
    WaitFor(
        [serial] {
            const auto record = platform::FindPlay(serial);
            return record && record->Finished;
        },
        std::chrono::seconds(5));
    return platform::FindPlay(serial);
}

inline std::optional<platform::PlayRecord> LastFinishedRecord() {
    return FinishedRecord(platform::LastPlaySerial());
}

// Every test starts from a closed output, full volume and separate levels, with SDL's disk
// driver writing to a file of its own, and leaves the process the same way.
class DiskOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::CloseSoundOutput();
        platform::PlaySound(nullptr, 0, 0);
        platform::waveOutSetVolume(0, 0xFFFFFFFF);
        platform::SetDeviceHasSeparateLevels(true);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qmv-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
        FFile = FFolder / "played.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", FFile.c_str(), 1);
    }

    void TearDown() override {
        platform::CloseSoundOutput();
        platform::waveOutSetVolume(0, 0xFFFFFFFF);
        platform::SetDeviceHasSeparateLevels(true);
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    // Closes the output (which flushes the disk driver's file) and returns every sample the
    // callback produced since the device opened, interleaved left, right.
    std::vector<std::int16_t> Played() {
        platform::CloseSoundOutput();
        return testfiles::ReadRawSamples(FFile);
    }

    // SDL writes buffers of silence of its own while the freshly opened device is still paused;
    // the callback's frame count starts after them. Finds where the callback's frame 0 lies in
    // the file from the sound that played first, whose first frame must not be silent.
    static std::size_t CallbackStart(const std::vector<std::int16_t>& played,
                                     const platform::PlayRecord& first) {
        std::size_t at = 0;
        while (at < played.size() && played[at] == 0) {
            ++at;
        }
        const std::size_t frame = at / 2;
        EXPECT_GE(frame, first.FirstFrame);
        const std::size_t lead = frame - first.FirstFrame;
        EXPECT_EQ(lead % platform::PacedBufferFrames, 0u) << "silence before the callback";
        return lead;
    }

    std::filesystem::path FFolder;
    std::filesystem::path FFile;
};

} // namespace soundtest
