// What the treatment screens build alike: the surgical tray at the right edge and the way a
// tool rests on it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"

namespace eng {
class Armature;
class Sprite;
}  // namespace eng
namespace kids {
class KDTargetRectSprite;
}
class ModelLayer;
class TreatLayer;

namespace TreatTools {

// The tray picture, placed half off the right edge, added to `screen` at depth 100 and
// stored as its m_pTray. Null (logged) when the picture is missing.
eng::Sprite* createTray(TreatLayer* screen);

// A tool resting on the tray at `location` (its position and start location, tray
// coordinates), gliding back there when let go, touchable.
void placeOnTray(kids::KDTargetRectSprite* tool, const eng::Vec2& location);

// Reports one step of a treatment to the trace: {"treatment", "step", ...extra}.
void emitStep(const char* treatment, const char* step,
              const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());

// The pet's tool armature (KdToolUtil) with its anchor at (0.5, 0.5), not yet added or
// playing; null with a log line when the file or its movement `movement` is missing, and the
// caller then finishes the step at once rather than wait for an animation that never ends.
eng::Armature* getToolArmature(ModelLayer* model, const std::string& movement);

}  // namespace TreatTools
