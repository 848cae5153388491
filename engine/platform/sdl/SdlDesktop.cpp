/*
 * Turns a folder path into a percent-encoded file address and hands it to SDL to open. On Linux,
 * openFolder looks for xdg-open through onPath before it builds the address with fileUrl. Either
 * failure returns false and puts its reason in why, if the caller passed one.
 */
#include "engine/platform/sdl/SdlDesktop.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Whether an executable of this name is in one of PATH's folders.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        // An empty entry in PATH stands for the current folder: "/a::/b" tries /a, then ".", then
        // /b.
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        if (::access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string fileUrl(const std::string& path) {
    std::string url = "file://";
    for (char ch : path) {
        // Where char is signed, byte 0xC3 would reach snprintf as a negative int and print as
        // FFFFFFC3, not C3.
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            url += ch;
        } else {
            // Room for three characters and the closing null: a space becomes %20.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

bool openFolder(const std::string& folder, std::string* why) {
#ifdef __linux__
    if (!onPath("xdg-open")) {
        if (why) {
            *why = "xdg-open is not installed";
        }
        return false;
    }
#endif
    if (SDL_OpenURL(fileUrl(folder).c_str()) != 0) {
        if (why) {
            *why = SDL_GetError();
        }
        return false;
    }
    return true;
}

}  // namespace eng
