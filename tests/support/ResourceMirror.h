// The shipped resources seen through a folder of links, with one file left out or replaced:
// a game whose one layout or animation is missing or broken, the rest as shipped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace supporttest {

// Fills `folder` with links to everything in `resources` except along `file` (a path relative
// to it), whose folders are made for real; `file` itself is absent, or holds `contents`.
// Returns false (with the reason in `error`) when the folder cannot be made.
bool mirrorResources(const std::filesystem::path& resources, const std::filesystem::path& folder,
                     const std::string& file, const std::optional<std::string>& contents,
                     std::string* error);

}  // namespace supporttest
