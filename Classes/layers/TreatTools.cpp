#include "Classes/layers/TreatTools.h"

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/KdToolUtil.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

namespace TreatTools {

eng::Sprite* createTray(TreatLayer* screen) {
    eng::Sprite* tray = eng::Sprite::create("content/game/surgicaltray.png");
    if (tray == nullptr) {
        eng::logWarning("TreatTools: no tray picture content/game/surgicaltray.png");
        return nullptr;
    }
    tray->setPosition(
        CFVec2FromBottomLeft(2 * DESIGN_OFFSET.width + 990, DESIGN_OFFSET.height + 320));
    screen->addChild(tray, 100);
    screen->m_pTray = tray;
    return tray;
}

void placeOnTray(kids::KDTargetRectSprite* tool, const eng::Vec2& location) {
    tool->setPosition(location);
    tool->setStartLocation(location);
    tool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
    tool->setTouchable(true);
}

void emitStep(const char* treatment, const char* step, const nlohmann::ordered_json& extra) {
    GameEvents::Fields fields = {{"treatment", treatment}, {"step", step}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        fields[it.key()] = it.value();
    }
    GameEvents::emit("treatment_step", fields);
}

eng::Armature* getToolArmature(ModelLayer* model, const std::string& movement) {
    const ModelName name = model->getModelName();
    eng::Armature* armature = KdToolUtil::getToolArmture(name);
    if (armature == nullptr) {
        eng::logWarning("TreatTools: no tool animation for model %d: the %s animation is skipped",
                        static_cast<int>(name), movement.c_str());
        return nullptr;
    }
    if (!armature->getAnimation()->hasMovement(movement)) {
        eng::logWarning("TreatTools: %s has no movement %s: the %s animation is skipped",
                        KdToolUtil::getToolFile(name).c_str(), movement.c_str(), movement.c_str());
        return nullptr;
    }
    armature->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return armature;
}

}  // namespace TreatTools
