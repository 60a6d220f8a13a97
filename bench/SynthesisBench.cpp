// Image builds of TToneGen, each measured beside a memset of a buffer of the image's size, so
// that run-all can print times as multiples of memory speed; and the literal sample-by-sample
// rules on the same tones, for the speed-up of the fast path. Every case reports its image size
// as the counter "bytes"; memset cases are named "memset/<bytes>" and literal cases
// "literal/<case>" beside "synthesis/<case>".

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ReferenceBuildOf.h"
#include "SampleFormat.h"
#include "ToneGenProbe.h"

namespace {

struct ToneCase {
    std::string name;
    bool envelope;
    std::function<void(TToneGen&)> setUp;
};

// The longest, widest image: 32767 ms of 16-bit stereo at 96000 Hz, the main tone and eight
// levels at 440 Hz times 0.5, 1.0, ... 4.0.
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

const std::vector<ToneCase>& Cases() {
    static const std::vector<ToneCase> cases = {
        {"default_tone", false, [](TToneGen&) {}},
        {"largest_9_sine", false, [](TToneGen& tg) { Largest(tg, tgSine, 9); }},
        {"largest_9_noise", false, [](TToneGen& tg) { Largest(tg, tgNoise, 9); }},
        {"largest_9_square", false, [](TToneGen& tg) { Largest(tg, tgSquare, 9); }},
        {"largest_9_sine_envelope", true, [](TToneGen& tg) { Largest(tg, tgSine, 9); }},
        {"largest_1_sine", false, [](TToneGen& tg) { Largest(tg, tgSine, 1); }},
    };
    return cases;
}

void Build(benchmark::State& state, const ToneCase& c) {
    TToneGenProbe tg;
    c.setUp(tg);
    for (auto _ : state) {
        tg.CreateWaveform(c.envelope ? tgTrue : tgFalse);
        benchmark::DoNotOptimize(tg.GetDataBuffer());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = tg.GetDataSize();
}

// The same build through the literal rules, from the same component settings.
void BuildLiterally(benchmark::State& state, const ToneCase& c) {
    TToneGenProbe tg;
    c.setUp(tg);
    const tonegen::reference::Build build = ReferenceBuildOf(tg, c.envelope);
    std::vector<std::uint8_t> image;
    for (auto _ : state) {
        tonegen::reference::Image(build, image);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(image.size());
}

void Memset(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> buffer(bytes);
    for (auto _ : state) {
        std::memset(buffer.data(), 0x80, bytes);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

std::size_t ImageSize(const ToneCase& c) {
    TToneGenProbe tg;
    c.setUp(tg);
    const tonegen::SampleFormat format =
        tonegen::MakeSampleFormat(tg.Resolution(), tg.Quality(), tg.Stereo());
    return sizeof(TWaveHeader) + TGTailSize +
           static_cast<std::size_t>(tonegen::SampleDataSize(format, tg.Duration()));
}

void Register() {
    std::set<std::size_t> sizes;
    for (const ToneCase& c : Cases()) {
        benchmark::RegisterBenchmark(("synthesis/" + c.name).c_str(), Build, c)
            ->Unit(benchmark::kMillisecond);
        sizes.insert(ImageSize(c));
    }
    for (const ToneCase& c : Cases()) {
        if (c.name == "default_tone" || c.name == "largest_9_sine") {
            // Seconds per build: three repetitions give a median of the speed-up.
            benchmark::RegisterBenchmark(("literal/" + c.name).c_str(), BuildLiterally, c)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(3);
        }
    }
    for (const std::size_t bytes : sizes) {
        benchmark::RegisterBenchmark(("memset/" + std::to_string(bytes)).c_str(), Memset, bytes)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
