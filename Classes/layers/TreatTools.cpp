/*
 * Builds the tray of a treatment screen and puts tools to rest on it. The tray is recorded on the
 * screen, which later moves and removes it through that pointer.
 */
#include "Classes/layers/TreatTools.h"

#include "Classes/ZOrder.h"
#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/layers/TreatLayer.h"
#include "engine/render/Render.h"

namespace TreatTools {

eng::Sprite* createTray(TreatLayer* screen) {
    eng::Sprite* tray = eng::Sprite::create("content/game/surgicaltray.png");
    if (tray == nullptr) {
        eng::logWarning("TreatTools: no tray picture content/game/surgicaltray.png");
        return nullptr;
    }
    // The offset counts twice in x: once for the margin left of the centred design frame, once for
    // the margin right of it.
    tray->setPosition(
        CFVec2FromBottomLeft(2 * DESIGN_OFFSET.width + 990, DESIGN_OFFSET.height + 320));
    screen->addChild(tray, zorder::kPet);
    screen->m_pTray = tray;
    return tray;
}

void placeOnTray(kids::KDTargetRectSprite* tool, const eng::Vec2& location) {
    tool->setPosition(location);
    // Kept apart from the position, which changes during a drag, so the glide back has a target.
    tool->setStartLocation(location);
    tool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
    tool->setTouchable(true);
}

}  // namespace TreatTools
