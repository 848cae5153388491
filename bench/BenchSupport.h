// What the benchmarks share: the yardstick every frame is measured against, one copy of a
// frame of the same size in memory, and the timing of a frame against it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchsupport {

// Milliseconds to copy `bytes` once (the mean of 20 copies, kept from being optimised away).
inline double memcpyMilliseconds(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    const int rounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        a[i] = b[bytes - 1 - i];
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / rounds;
}

// Times `make` call after call (after one call to warm caches and scratch buffers) and sets
// the counters `counter` (its mean milliseconds), memcpy_ms (one copy of `frameBytes`) and ratio
// (the one over the other).
template <typename Make>
void timeAgainstCopy(benchmark::State& state, const char* counter, size_t frameBytes, Make make) {
    make();
    const double copyMs = memcpyMilliseconds(frameBytes);
    double totalMs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        make();
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        ++rounds;
    }
    const double ms = totalMs / std::max<int64_t>(1, rounds);
    state.counters[counter] = ms;
    state.counters["memcpy_ms"] = copyMs;
    state.counters["ratio"] = ms / copyMs;
}

}  // namespace benchsupport
