#pragma once
// Plain data read from one .ExportJson file (docs/armature-format.md): bones, displays,
// movements and their keyframes. Shared, read-only, by every Armature built from it.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// One picture a bone can show; an empty `image` means the display shows nothing.
struct DisplayData {
    std::string image;     // entry of ArmatureData::images, "" for an empty display
    std::string fullPath;  // resolved picture file, "" if empty or unreadable
    float x = 0.f, y = 0.f;
    float anchorX = 0.5f, anchorY = 0.5f;
    float scaleX = 1.f, scaleY = 1.f;
    float rotation = 0.f;  // degrees clockwise
};

// A bone's rest state.
struct BoneData {
    std::string name;
    std::string parent;  // "" for a root bone
    int parentIndex = -1;
    int z = 0;
    float x = 0.f, y = 0.f;
    float scaleX = 1.f, scaleY = 1.f;
    float rotation = 0.f;
    std::vector<DisplayData> displays;
    int display = -1;  // display shown at rest
};

// One keyframe of a bone track; values are relative to the bone's rest pose.
struct KeyFrameData {
    int frame = 0;
    float x = 0.f, y = 0.f;
    float scaleX = 1.f, scaleY = 1.f;
    float rotation = 0.f;
    float opacity = 255.f;
    bool hasDisplay = false;
    int display = -1;
    bool hasZ = false;
    int z = 0;
    bool tween = true;  // false: hold this keyframe's values until the next one
};

// A named animation.
struct MovementData {
    std::string name;
    int frames = 1;
    float fps = 60.f;
    bool loop = false;
    int blend = 0;
    // Indexed like ArmatureData::bones; an empty track leaves the bone at rest.
    std::vector<std::vector<KeyFrameData>> tracks;
};

// Everything one file defines.
struct ArmatureData {
    std::string name;
    std::string sourcePath;  // full path of the file it came from
    std::vector<std::string> images;
    std::vector<BoneData> bones;
    std::vector<MovementData> movements;

    // Index of the bone called `name`, or -1.
    int boneIndex(const std::string& name) const;
    // Index of the movement called `name`, or -1.
    int movementIndex(const std::string& name) const;

    // Parses file text; on failure returns null and puts the first problem in `error`.
    // `dir` is the folder picture paths are relative to (with a trailing slash or empty).
    static std::shared_ptr<ArmatureData> parse(const std::string& text, const std::string& dir,
                                               std::string& error);
};

}  // namespace eng
