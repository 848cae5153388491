// One injury or ailment of the pet: where an outer injury is drawn, its kind and, for a
// fracture, which leg bone is broken.
#pragma once

#include <cstdint>

#include "engine/core/Core.h"

// Injury kinds.
enum InjureKind : int32_t {
    INJURE_SKIN_WOUND = 0,
    INJURE_GLASS = 1,
    INJURE_RASH = 2,
    INJURE_BONE_BREAK = 3,
    INJURE_LOUSE = 4,
    INJURE_FEVER = 5,
    INJURE_HALITOSIS = 6,
};

// A node only so that the engine's counted containers can hold it; never drawn.
class InjureInfo : public eng::Node {
public:
    KV_CREATE_FUNC(InjureInfo)

    eng::Vec2 m_position;
    int32_t m_iKind = 0;
    int32_t m_iBoneIndex = 0;
};
