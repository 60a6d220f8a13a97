#pragma once
// The yardsticks that run-all measures every case against, each a memset of a buffer of the
// case's size, registered as "yardstick/<kind>/<bytes>": a warm memset (a buffer used again and
// again, which may sit in the cache) and a memset by streaming stores (past the cache, at the
// speed of memory); and the main of a program that registers its cases first.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <emmintrin.h>

inline void WarmMemset(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> buffer(bytes);
    for (auto _ : state) {
        std::memset(buffer.data(), 0x80, bytes);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Streaming stores of 16 bytes from an aligned start, then the bytes left over.
inline void StreamMemset(benchmark::State& state, std::size_t bytes) {
    std::vector<std::uint8_t> buffer(bytes + 64);
    std::uint8_t* start =
        buffer.data() + (64 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 64);
    const __m128i fill = _mm_set1_epi8(static_cast<char>(0x80));
    for (auto _ : state) {
        std::size_t i = 0;
        for (; i + 16 <= bytes; i += 16) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(start + i), fill);
        }
        std::memset(start + i, 0x80, bytes - i);
        _mm_sfence();
        benchmark::DoNotOptimize(start);
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

inline void RegisterMemsetYardsticks(const std::set<std::size_t>& sizes) {
    for (const std::size_t bytes : sizes) {
        const std::string size = std::to_string(bytes);
        benchmark::RegisterBenchmark(("yardstick/warm_memset/" + size).c_str(), WarmMemset, bytes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("yardstick/stream_memset/" + size).c_str(), StreamMemset,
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
