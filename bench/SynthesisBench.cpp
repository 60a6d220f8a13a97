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

#include "MemsetBaseline.h"

#include "LiteralSynthesis.h"
#include "Synthesis.h"
#include "Tonegen.h"

namespace {

class TBenchProbe : public TToneGen {
  public:
    TBenchProbe() : TToneGen(nullptr) {}
    using TToneGen::CreateWaveform;
};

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
    TBenchProbe tg;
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
    TBenchProbe tg;
    c.setUp(tg);
    oracle::LiteralBuild build;
    build.Resolution = tg.Resolution();
    build.Quality = tg.Quality();
    build.Stereo = tg.Stereo();
    build.Duration = tg.Duration();
    build.Tone.Frequency = tg.Frequency();
    build.Tone.Waveform = tg.Waveform();
    build.Tone.AMUseMultiplier = tg.AMUseMultiplier();
    for (int level = 0; level < TGAMLevelCount; ++level) {
        tg.SetAMLevel(static_cast<TTGAMLevel>(level));
        const auto at = static_cast<std::size_t>(level);
        build.Tone.AMAmplitudes[at] = tg.AMAmplitude();
        build.Tone.AMWaveforms[at] = tg.AMWaveform();
        build.Tone.AMFrequencies[at] = tg.AMFrequency();
    }
    build.Envelope = c.envelope;
    std::vector<std::uint8_t> image;
    for (auto _ : state) {
        oracle::LiteralImage(build, image);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(image.size());
}

std::size_t ImageSize(const ToneCase& c) {
    TBenchProbe tg;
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
    RegisterMemsetBaselines(sizes);
}

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Register);
}
