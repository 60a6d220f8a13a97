// Image builds of TToneGen against yardsticks of the same size measured in the same run, so that
// run-all can print each build as a multiple of what the memory allows.
//
//   build/<case>/warm      the same tone rebuilt into its own block, which stays mapped and warm
//                          (a small image built again is a copy from the image cache)
//   build/<case>/uncached  the same with the image cache emptied before each build
//   build/<case>/oneoff    a new TToneGen per build, as qmv-tone and the first preview have it:
//                          the image goes into fresh memory, page faults and all
//   reference/<case>       the same image by the Reference variant, for the speed-up
//   yardstick/warm_memset/<bytes>          memset of a buffer that stays mapped
//   yardstick/stream_memset/<bytes>        the same with streaming (non-temporal) stores
//   yardstick/fresh_huge_memset/<bytes>    mapping a fresh block the way images are mapped,
//                                          a memset of it, and unmapping it
//
// Every case reports the bytes it writes as the counter "bytes".

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ImageBlock.h"
#include "ImageCache.h"
#include "MemsetBaseline.h"
#include "ReferenceBuildOf.h"

namespace {

struct ToneCase {
    std::string Name;
    bool Envelope;
    bool OneOff; // also measured as a one-off build
    std::function<void(TToneGen&)> SetUp;
};

// The longest, widest image: 32767 ms of 16-bit stereo at 96000 Hz (12.6 MB), the main tone and
// partials - 1 levels at 10 % each, at 440 Hz times 0.5, 1.0, ... 4.0.
void Largest(TToneGen& tg, TTGWave wave, int partials) {
    tg.SetDuration(32767);
    tg.SetStereo(tgTrue);
    tg.SetWaveform(wave);
    for (int level = 0; level < partials - 1; ++level) {
        tg.SetAMLevel(static_cast<TTGAMLevel>(level));
        tg.SetAMAmplitude(10);
        tg.SetAMWaveform(wave);
    }
}

// The note the editor sounds on a key: a 100 ms square (its layout leaves every level silent).
void EditorNote(TToneGen& tg) {
    tg.SetWaveform(tgSquare);
    tg.SetFrequency(523);
}

// A 100 ms note of nine sines, where the first period's sines weigh most.
void NineSineNote(TToneGen& tg) {
    tg.SetFrequency(523);
    for (int level = 0; level < TGAMLevelCount; ++level) {
        tg.SetAMLevel(static_cast<TTGAMLevel>(level));
        tg.SetAMAmplitude(10);
    }
}

const std::vector<ToneCase>& Cases() {
    static const std::vector<ToneCase> cases = {
        {"largest_9_sine", false, true, [](TToneGen& tg) { Largest(tg, tgSine, 9); }},
        {"largest_9_sine_envelope", true, true, [](TToneGen& tg) { Largest(tg, tgSine, 9); }},
        {"largest_9_noise", false, true, [](TToneGen& tg) { Largest(tg, tgNoise, 9); }},
        {"largest_1_sine", false, true, [](TToneGen& tg) { Largest(tg, tgSine, 1); }},
        {"largest_9_square", false, true, [](TToneGen& tg) { Largest(tg, tgSquare, 9); }},
        // 523 Hz is prime: no whole repeat, every partial is rendered over the whole image.
        {"largest_9_sine_523", false, true,
         [](TToneGen& tg) {
             Largest(tg, tgSine, 9);
             tg.SetFrequency(523);
         }},
        {"largest_9_sine_44k", false, true,
         [](TToneGen& tg) {
             Largest(tg, tgSine, 9);
             tg.SetQuality(tgLoQ);
         }},
        {"note_editor", false, false, EditorNote},
        {"note_9_sine", false, false, NineSineNote},
        {"default_tone", false, false, [](TToneGen&) {}},
    };
    return cases;
}

TTGBool Adsr(const ToneCase& c) {
    return c.Envelope ? tgTrue : tgFalse;
}

void Warm(benchmark::State& state, const ToneCase& c) {
    TToneGenProbe tg;
    c.SetUp(tg);
    tg.CreateWaveform(Adsr(c)); // the first build, which maps the block
    for (auto _ : state) {
        tg.CreateWaveform(Adsr(c));
        benchmark::DoNotOptimize(tg.GetDataBuffer());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = tg.GetDataSize();
}

void Uncached(benchmark::State& state, const ToneCase& c) {
    TToneGenProbe tg;
    c.SetUp(tg);
    tg.CreateWaveform(Adsr(c));
    for (auto _ : state) {
        tonegen::ClearImageCache();
        tg.CreateWaveform(Adsr(c));
        benchmark::DoNotOptimize(tg.GetDataBuffer());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = tg.GetDataSize();
}

void OneOff(benchmark::State& state, const ToneCase& c) {
    std::int32_t bytes = 0;
    for (auto _ : state) {
        TToneGenProbe tg;
        c.SetUp(tg);
        tg.CreateWaveform(Adsr(c));
        benchmark::DoNotOptimize(tg.GetDataBuffer());
        benchmark::ClobberMemory();
        bytes = tg.GetDataSize();
    }
    state.counters["bytes"] = bytes;
}

void Reference(benchmark::State& state, const ToneCase& c) {
    TToneGenProbe tg;
    c.SetUp(tg);
    const tonegen::reference::Build build = ReferenceBuildOf(tg, c.Envelope);
    std::vector<std::uint8_t> image;
    for (auto _ : state) {
        tonegen::reference::Image(build, image);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(image.size());
}

void FreshHugeMemset(benchmark::State& state, std::size_t bytes) {
    for (auto _ : state) {
        tonegen::ImageBlock block = tonegen::AllocateImageBlock(bytes);
        std::memset(block.get(), 0x80, bytes);
        benchmark::DoNotOptimize(block.get());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

std::size_t ImageSize(const ToneCase& c) {
    TToneGenProbe tg;
    c.SetUp(tg);
    tg.CreateWaveform(Adsr(c));
    return static_cast<std::size_t>(tg.GetDataSize());
}

void Register() {
    std::set<std::size_t> sizes;
    for (const ToneCase& c : Cases()) {
        benchmark::RegisterBenchmark(("build/" + c.Name + "/warm").c_str(), Warm, c)
            ->Unit(benchmark::kMillisecond);
        if (c.OneOff) {
            benchmark::RegisterBenchmark(("build/" + c.Name + "/oneoff").c_str(), OneOff, c)
                ->Unit(benchmark::kMillisecond);
        } else {
            benchmark::RegisterBenchmark(("build/" + c.Name + "/uncached").c_str(), Uncached, c)
                ->Unit(benchmark::kMillisecond);
        }
        sizes.insert(ImageSize(c));
    }
    for (const ToneCase& c : Cases()) {
        if (c.Name == "default_tone" || c.Name == "largest_9_sine") {
            // Seconds per build: three repetitions give a median of the speed-up.
            benchmark::RegisterBenchmark(("reference/" + c.Name).c_str(), Reference, c)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(3);
        }
    }
    RegisterMemsetYardsticks(sizes);
    for (const std::size_t bytes : sizes) {
        benchmark::RegisterBenchmark(
            ("yardstick/fresh_huge_memset/" + std::to_string(bytes)).c_str(), FreshHugeMemset,
            bytes)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Register);
}
