// What the treatment screens build alike: the surgical tray at the right edge and the way a
// tool rests on it. The steps' trace and the tool animations are in handler/TreatmentHost.h.
#pragma once

#include "engine/core/Core.h"

namespace eng {
class Sprite;
}
namespace kids {
class KDTargetRectSprite;
}
class TreatLayer;

namespace TreatTools {

// The tray picture, placed half off the right edge, added to `screen` at depth 100 and
// stored as its m_pTray. Null (logged) when the picture is missing.
eng::Sprite* createTray(TreatLayer* screen);

// A tool resting on the tray at `location` (its position and start location, tray
// coordinates), gliding back there when let go, touchable.
void placeOnTray(kids::KDTargetRectSprite* tool, const eng::Vec2& location);

}  // namespace TreatTools
