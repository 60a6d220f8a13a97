#pragma once
// What run-all measures every case against: a memset of a buffer of the case's size, one case
// "memset/<bytes>" for each size, and the main of a program that registers its cases first.

#include <benchmark/benchmark.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

inline void MemsetBaseline(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> buffer(bytes);
    for (auto _ : state) {
        std::memset(buffer.data(), 0x80, bytes);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

inline void RegisterMemsetBaselines(const std::set<std::size_t>& sizes) {
    for (const std::size_t bytes : sizes) {
        benchmark::RegisterBenchmark(("memset/" + std::to_string(bytes)).c_str(), MemsetBaseline,
                                     bytes)
            ->Unit(benchmark::kMillisecond);
    }
}

inline int RunBenchmarks(int argc, char** argv, void (*registerCases)()) {
    registerCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
