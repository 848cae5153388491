#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Core.h"

namespace kids {

// Small static helpers shared by the toolkit and the screens.
class KDUtil {
public:
    // Wall-clock milliseconds as a wrapping signed 32-bit count; only differences are meaningful.
    static int32_t currentMilliSecond();
    // Milliseconds from `earlier` to `later`, correct across the 32-bit wrap.
    static int32_t elapsedMilliSeconds(int32_t earlier, int32_t later);
    // Parses "r,g,b,a" (optionally wrapped in braces) into a colour; short text gives white.
    static eng::Color4B changeStringToColor4B(const std::string& text);
};

}  // namespace kids
