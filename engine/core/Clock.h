// Wall-clock time through one replaceable source, so tests can drive it.
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

class Clock {
public:
    // Milliseconds since the epoch (or whatever the installed source says).
    static int64_t nowMilliseconds();
    // Microseconds since the epoch from the same source.
    static int64_t nowMicroseconds();
    // Installs a source of microseconds; an empty function restores the system clock.
    static void setSource(std::function<int64_t()> microsecondsSource);
};

}  // namespace eng
