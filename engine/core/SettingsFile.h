// Reads the settings file key by key: {"format": 1, "values": {"key": value, ...}}. Unlike a
// whole-document parse, one bad value (a number out of range, an array, a cut-off end) costs
// only that key: every key read before and after it is kept, and what was refused is listed,
// so the store can keep a copy of the file before it writes over it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace eng {

struct SettingsFileContents {
    // The values the store can hold: booleans, 32-bit integers, finite numbers, strings.
    std::map<std::string, Value> values;
    // One line per key or part that could not be kept, for the log.
    std::vector<std::string> refused;
    // The "format" member: absent, or its text ("1" for the format the store writes).
    bool hasFormat = false;
    std::string format;
    // False when the text stops being JSON somewhere (what came before is still kept).
    bool wellFormed = true;
    // True when "values" was found as an object.
    bool hasValues = false;
};

// Reads `text` (already bounded in size by the caller).
SettingsFileContents readSettingsText(const std::string& text);

}  // namespace eng
