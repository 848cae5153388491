// The program's one source of randomness: uniform 32-bit values, self-seeded from the clock
// and the system unless seed() was called (tests, --seed).
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    // The shared generator.
    static std::mt19937& engine();
    // Makes the sequence reproducible.
    static void seed(uint32_t s);
    // A uniform 32-bit value.
    static uint32_t next();
    // A uniform integer in lo..hi inclusive.
    static int randomInt(int lo, int hi);
    // A uniform float in [0, 1).
    static float random01();
};

}  // namespace eng
