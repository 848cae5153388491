// What every fuzz target shares: the engine's log kept quiet (a bad input is expected to log
// one line; printing millions of them would only slow the fuzzer down).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"

namespace fuzz {

inline void quietLog() {
    static bool done = false;
    if (!done) {
        eng::Log::setSink([](eng::LogLevel, const std::string&) {});
        done = true;
    }
}

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
