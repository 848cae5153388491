// Writes a whole file so that readers see either the old contents or the new, never a mix
// or an empty file: the data goes to a uniquely named temporary file beside the target,
// which is flushed to disk and renamed over it. Two processes writing the same file at once
// each use their own temporary file, so the last rename wins with a complete file.
#pragma once

#include <string>

namespace eng {

// True when `path` now holds `data`; false (and `why`, when given, says what failed) when it
// could not be written, in which case the old file is untouched and no temporary is left.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const std::string& data,
                                       std::string* why = nullptr);

}  // namespace eng
