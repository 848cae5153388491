// What the benchmarks share: the yardstick every frame is measured against, one copy of a
// frame of the same size in memory.
#pragma once

#include <benchmark/benchmark.h>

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

}  // namespace benchsupport
