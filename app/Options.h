// Command-line options of the kidsvet program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct Options {
    int frameWidth = 1136;  // window / frame size in pixels
    int frameHeight = 640;
    bool fullscreen = false;
    std::string language;  // two-letter code, or "" for none; only used when languageSet
    bool languageSet = false;
    bool headless = false;
    bool seedSet = false;
    uint32_t seed = 0;
    std::string script;
    std::string trace;
    std::string screenshotDir;
    std::string picturesDir;
    std::string configDir;
    std::string cacheDir;
    std::string resources;
    bool verbose = false;
    bool autoplay = false;         // the robot player plays
    int pet = -1;                  // autoplay: 0-3 always this pet, -1 a different one each visit
    int visits = 1;                // autoplay: visits to play
    double chaos = 0;              // autoplay: chance of a random event before each of its moves
    std::string present = "auto";  // how frames reach the window: auto, renderer or surface
};

struct ParsedOptions {
    enum class Status { Run, Help, Error };
    Status status = Status::Run;
    Options options;
    std::string error;  // for Error: what was wrong, one line without the program name
};

// Parses the arguments after the program name. Accepts "--flag value" and "--flag=value".
ParsedOptions parseOptions(const std::vector<std::string>& args);

// The usage text, several lines ending with a newline.
std::string usageText(const std::string& program);

}  // namespace kv
