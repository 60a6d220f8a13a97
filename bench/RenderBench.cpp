// Rendering the longest song (four tracks of 250 notes, 25 s of sound), each layout measured
// beside memsets of the WAV file's size, so that run-all prints the render as a multiple of
// writing the file's bytes. "render/..._fresh" builds the 41 notes' images too, as a render
// that finds none built would. "images/four_sounds" builds the images of a song whose four
// tracks each have a sound of their own, as Play Song does before it starts, and
// "images/one_note" the one note that the Track Sound dialog draws at every change.
// "encode/longest_..." encodes the longest song's stereo render as each file format, into
// memory, which run-all sets beside the render of the WAV file.

#include "SongAudioFile.h"
#include "SongSound.h"
#include "SongWave.h"

#include <benchmark/benchmark.h>

#include "MemsetBaseline.h"

#include <set>
#include <string>
#include <vector>

namespace {

TSongPatterns LongestSong() {
    TSongPatterns song{};
    for (int t = 0; t < TrackCount; ++t) {
        for (int i = 0; i < SongLength; ++i) {
            song[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(1 + (i * 7 + t * 11) % 41);
        }
    }
    return song;
}

std::size_t FileSize(SongChannels channels) {
    const std::size_t frames = static_cast<std::size_t>(SongLength) * StepFrames;
    return SongWaveHeader(channels, static_cast<std::uint32_t>(frames)).size() +
           frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t);
}

// Into a buffer used again and again, as the memset is.
void Render(benchmark::State& state, SongChannels channels) {
    const TSongPatterns song = LongestSong();
    std::vector<std::int16_t> frames = RenderSong(song, channels);
    for (auto _ : state) {
        RenderSongInto(song, channels, frames);
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(FileSize(channels));
}

// From nothing: the notes' images and the output's memory are made afresh, as a first render is.
void RenderFresh(benchmark::State& state, SongChannels channels) {
    const TSongPatterns song = LongestSong();
    const std::size_t stepSamples = StepFrames * static_cast<std::size_t>(channels);
    for (auto _ : state) {
        const NoteImageTable images = BuildNoteImages();
        const SongRenderer renderer(images);
        std::vector<std::int16_t> frames(stepSamples * SongLength);
        for (int step = 0; step < SongLength; ++step) {
            renderer.RenderStep(song, step, channels,
                                std::span(frames).subspan(
                                    stepSamples * static_cast<std::size_t>(step), stepSamples));
        }
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(FileSize(channels));
}

// Four sounds unlike each other: every waveform, envelopes, AM levels as factors and in Hz.
TrackSounds FourSounds() {
    TrackSounds sounds{};
    sounds[0].Waveform = tgSine;
    sounds[0].Envelope = true;
    sounds[0].Attack = 10;
    sounds[0].Decay = 20;
    sounds[0].Sustain = 50;
    sounds[0].Release = 30;
    sounds[1].Waveform = tgTriangle;
    sounds[1].AMUseMultiplier = true;
    sounds[1].AMLevels[0] = {30, tgSine, 2.0f};
    sounds[1].AMLevels[1] = {20, tgSquare, 3.0f};
    sounds[1].AMLevels[2] = {10, tgSawtooth, 0.5f};
    sounds[2].Waveform = tgSawtooth;
    sounds[2].Envelope = true;
    sounds[2].Attack = 5;
    sounds[2].Sustain = 80;
    sounds[2].Release = 40;
    sounds[2].AMLevels[4] = {25, tgTriangle, 660.0f};
    sounds[3].Waveform = tgNoise;
    sounds[3].Envelope = true;
    sounds[3].Decay = 60;
    sounds[3].Release = 40;
    return sounds;
}

constexpr double ImageBytes = double{NoteCount - 1} * StepFrames * sizeof(std::int16_t);

void FourSoundImages(benchmark::State& state) {
    const TrackSounds sounds = FourSounds();
    for (auto _ : state) {
        for (const TrackSound& sound : sounds) {
            const NoteImageTable images = BuildNoteImages(sound);
            benchmark::DoNotOptimize(images[1].data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = TrackCount * ImageBytes;
}

void OneNote(benchmark::State& state) {
    const TrackSound sound = FourSounds()[1];
    for (auto _ : state) {
        const std::vector<std::int16_t> samples = BuildNoteSamples(sound, 25);
        benchmark::DoNotOptimize(samples.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = StepFrames * sizeof(std::int16_t);
}

// The song's stereo frames, made once, encoded as format at its default quality.
void Encode(benchmark::State& state, AudioFormat format) {
    const std::vector<std::int16_t> frames = RenderSong(LongestSong(), SongChannels::Stereo);
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes =
            EncodeSongAudio(EncodingOf(format), SongChannels::Stereo, frames, "longest");
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
}

void Register() {
    const std::pair<const char*, SongChannels> layouts[] = {{"mono", SongChannels::Mono},
                                                            {"stereo", SongChannels::Stereo},
                                                            {"four", SongChannels::Four}};
    std::set<std::size_t> sizes;
    for (const auto& [name, channels] : layouts) {
        benchmark::RegisterBenchmark(("render/longest_" + std::string(name)).c_str(), Render,
                                     channels)
            ->Unit(benchmark::kMillisecond);
        sizes.insert(FileSize(channels));
    }
    benchmark::RegisterBenchmark("render/longest_stereo_fresh", RenderFresh, SongChannels::Stereo)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("images/four_sounds", FourSoundImages)
        ->Unit(benchmark::kMillisecond);
    sizes.insert(static_cast<std::size_t>(TrackCount * ImageBytes));
    benchmark::RegisterBenchmark("images/one_note", OneNote)->Unit(benchmark::kMicrosecond);
    for (const AudioFormat format :
         {AudioFormat::Wav, AudioFormat::Flac, AudioFormat::Ogg, AudioFormat::Mp3}) {
        benchmark::RegisterBenchmark(
            ("encode/longest_" + std::string(EncodingOf(format).Extension)).c_str(), Encode, format)
            ->Unit(benchmark::kMillisecond);
    }
    sizes.insert(StepFrames * sizeof(std::int16_t));
    RegisterMemsetYardsticks(sizes);
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Register);
}
