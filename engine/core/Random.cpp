/*
 * Draws all go through one generator, built on first use from system entropy and the clock; seed()
 * replaces its state, so what follows depends only on s.
 */
#include "engine/core/Random.h"

#include <chrono>

namespace eng {

std::mt19937& Random::engine() {
    static std::mt19937* gen = [] {
        std::random_device rd;
        auto now = static_cast<uint32_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        std::seed_seq seq{rd(), rd(), now};
        return new std::mt19937(seq);
    }();
    return *gen;
}

void Random::seed(uint32_t s) {
    engine().seed(s);
}

uint32_t Random::next() {
    return static_cast<uint32_t>(engine()());
}

int Random::randomInt(int lo, int hi) {
    // Reversed bounds are swapped, since the distribution requires lo <= hi: (5, 1) draws from
    // 1..5.
    if (hi < lo) {
        std::swap(lo, hi);
    }
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(engine());
}

// The largest result is 16777215 / 16777216, still below 1.
float Random::random01() {
    // 24 random bits give every float in [0, 1) with equal spacing.
    return static_cast<float>(next() >> 8) / 16777216.f;
}

}  // namespace eng
