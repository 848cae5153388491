#pragma once

#include <string>
#include <vector>

namespace eng {

// Turns the sound names the game asks for into files the mixer can decode. The game names
// its music "x.m4a" (AAC, which the mixer cannot decode) and its effects "x.mp3"; beside
// them the resources may carry a sibling with the same base name in another format.
// Every backend resolves through here, so recordings show the same file the mixer plays.
class AudioFiles {
public:
    // Full paths worth trying for `name`, best first: the file itself when it exists and its
    // format decodes, then existing siblings with the extensions .ogg, .wav and .mp3.
    static std::vector<std::string> candidates(const std::string& name);
    // The first candidate, or "" (with one log line) when there is none.
    static std::string resolve(const std::string& name);
    // Whether the mixer decodes files with the extension of `path` (AAC containers do not).
    static bool isDecodable(const std::string& path);
    // How long the Ogg Vorbis file at `path` plays, in seconds, read from its headers (the
    // recorder has no clock, so this is how a caller knows when a clip ends); a negative
    // value when the file is missing, not Ogg Vorbis, or broken.
    static double oggSeconds(const std::string& path);
};

}  // namespace eng
