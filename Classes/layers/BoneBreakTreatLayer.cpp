/*
 * Builds the fracture treatment's screen: a tray is added to the layer, a draggable roll is added
 * to the tray, and the roll's target is the rectangle recorded for the bone named by the current
 * ailment. From then on the drag is handled by m_handler, which gets the roll, the pet and this
 * layer.
 */
#include "Classes/layers/BoneBreakTreatLayer.h"

#include "Classes/ZOrder.h"
#include "Classes/DesignSpace.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "engine/render/Render.h"

bool BoneBreakTreatLayer::init(ModelLayer* model) {
    if (!TreatLayer::init()) {
        return false;
    }
    m_pModelLayer = model;
    // A missing picture is only logged, so init still succeeds. The pet has to be stored first, as
    // createTool passes it to the handler.
    createTool();
    return true;
}

void BoneBreakTreatLayer::createTool() {
    const char* trayFile = "content/game/surgicaltray.png";
    auto* tray = eng::Sprite::create(trayFile);
    if (tray == nullptr) {
        eng::logWarning("BoneBreakTreatLayer::createTool: no tray picture %s", trayFile);
        return;
    }
    m_pTray = tray;
    m_pTray->setPosition(
        CFVec2FromBottomLeft(2 * DESIGN_OFFSET.width + 990, DESIGN_OFFSET.height + 320));
    addChild(m_pTray, zorder::kPet);

    const char* rollFile = "content/game/bandage_2_d.png";
    auto* tool = kids::KDTargetRectSprite::create(rollFile);
    if (tool == nullptr) {
        eng::logWarning("BoneBreakTreatLayer::createTool: no roll picture %s", rollFile);
        return;
    }
    tool->setMovingTexture("content/game/gauze_roller_bandage.png");
    tool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
    tool->setCollisionRect(eng::Rect(49, 84, 30, 30));
    tool->setPosition(eng::Vec2(80, 320));
    tool->setStartLocation(eng::Vec2(80, 320));
    tool->setTouchable(true);
    tool->addTargetRect(getbreakBoneRect());
    m_pTray->addChild(tool);
    // Reached only when both pictures have loaded; the roll already has its target and its place
    // on the tray by then.
    m_handler.init(tool, m_pModelLayer, this);
}

eng::Rect BoneBreakTreatLayer::getbreakBoneRect() {
    InjureInfo* info = InjureManger::getInstance()->getInternalInjureInfo();
    // With no ailment the index is -1, which fails the range check below and takes the same path
    // as a bad index.
    const int index = info != nullptr ? info->m_iBoneIndex : -1;
    eng::Rect rect;
    if (index >= 0 && index < InjureManger::kBoneCount) {
        rect = InjureManger::getInstance()->getBoneRect(InjureManger::boneArea(index));
    } else {
        eng::logWarning(
            "BoneBreakTreatLayer: the ailment names no leg bone (index %d); the roll "
            "has no target",
            index);
    }
    eng::log("BoneBreakTreatLayer: broken bone rect (%f,%f,%f,%f)", rect.origin.x, rect.origin.y,
             rect.size.width, rect.size.height);
    return rect;
}
