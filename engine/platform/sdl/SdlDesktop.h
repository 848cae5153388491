#pragma once
// The desktop's own programs, reached through SDL: showing a folder in the file manager.

#include <string>

namespace eng {

// A file:// address for an absolute path, with every byte outside the unreserved set
// percent-encoded (a folder name may hold spaces, '#', '%' or non-ASCII letters).
std::string fileUrl(const std::string& path);

// Shows `folder` in the desktop's file manager (SDL's URL opener, which hands the address to
// xdg-open on Linux). False, with the reason in *why, when the desktop cannot open it: SDL's
// opener would report a missing xdg-open as success, so it is looked for on PATH first.
bool openFolder(const std::string& folder, std::string* why);

}  // namespace eng
