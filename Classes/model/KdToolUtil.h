// Loads and unloads the per-pet animation file that holds the doctor, the instruments'
// animations and the treatments' animations.
#pragma once

#include <string>

#include "Classes/ModelName.h"

namespace eng {
class Armature;
}

class KdToolUtil {
public:
    // Registers the pet's tool animation file and builds a new armature from it (not added
    // anywhere); null for a value outside 0-3.
    static eng::Armature* getToolArmture(ModelName model);
    // Removes the same file from the animation cache.
    static void releaseArmture(ModelName model);
    // The file and armature name for a pet; empty for a value outside 0-3.
    static std::string getToolFile(ModelName model);
    static std::string getToolName(ModelName model);
};
