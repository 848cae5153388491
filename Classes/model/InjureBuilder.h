// Makes the injuries of a visit: the two outer ones (always the same) and one hidden ailment
// drawn from the engine's random source among those the pet can have.
#pragma once

#include "Classes/ModelName.h"
#include "Classes/model/InjureInfo.h"
#include <vector>

#include "engine/core/Core.h"

class InjureBuilder {
public:
    // The glass splinter, then the skin wound, at their fixed design points.
    static std::vector<eng::RefPtr<InjureInfo>> getFirstStepSymtoms();
    // The hidden ailment: dogs draw kinds 2 to 6, cats 2 to 5 (no bad breath); a fracture is
    // always in the first leg bone.
    static InjureInfo* getSecondStepSymtom(ModelName model);
};
