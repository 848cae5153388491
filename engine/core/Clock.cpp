/*
 * Answers both time queries from one function if installed, else from the system clock.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace eng {

namespace {
std::function<int64_t()>& source() {
    // Never destroyed, so static destructors can still ask for the time.
    static auto* s = new std::function<int64_t()>();
    return *s;
}
}  // namespace

int64_t Clock::nowMicroseconds() {
    if (source()) {
        return source()();
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::nowMilliseconds() {
    // Whole milliseconds: 1999 microseconds give 1.
    return nowMicroseconds() / 1000;
}

void Clock::setSource(std::function<int64_t()> microsecondsSource) {
    source() = std::move(microsecondsSource);
}

}  // namespace eng
