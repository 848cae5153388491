/*
 * Runs the lice picking as a chain of callbacks. A release on the lice starts a flight, the
 * flight's end hides the lice and starts the "tick" animation, and the end of its first loop puts
 * the tweezers away and shows the sore spot. m_bUsed lets the chain start once per init(). The
 * flight and animation callbacks hold a bare pointer to this handler, so it must outlive both.
 * When there is no armature to play, the chain goes straight to its last step.
 */
#include "Classes/handler/LouseTweezerHanlder.h"

#include "Classes/DesignSpace.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/handler/TreatmentHost.h"
#include "Classes/model/KdToolUtil.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

bool LouseTweezerHanlder::init(TreatmentHost* host, kids::KDTargetRectSprite* tool,
                               eng::Sprite* louse, eng::Sprite* spot, eng::Sprite* bottle,
                               ModelLayer* model) {
    m_pHost = host;
    m_pTool = tool;
    m_pLouse = louse;
    m_pSpot = spot;
    m_pBottle = bottle;
    m_pModelLayer = model;
    m_bUsed = false;
    m_pTool->setKDTargetRectSpriteDelegate(this);
    // With easy touch a near miss still reaches the target.
    m_pTool->setReleaseReach(ParentsSettings::easyReach());
    return true;
}

// pick() adds this offset to the converted centre point; MODEL_DOG1, for example, shifts the
// animation by -50 in x and 10 in y.
eng::Vec2 LouseTweezerHanlder::getPickingOffset(int model) {
    switch (model) {
        case MODEL_DOG2:
            return eng::Vec2(-110, -105);
        case MODEL_DOG1:
            return eng::Vec2(-50, 10);
        case MODEL_CAT1:
            return eng::Vec2(-40, -70);
        default:
            return eng::Vec2::ZERO;  // MODEL_CAT2
    }
}

bool LouseTweezerHanlder::onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int /*index*/) {
    // A later release gives the same true but starts nothing, so pick() cannot be queued twice.
    if (m_bUsed) {
        return true;
    }
    m_bUsed = true;
    sprite->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeNone);
    // The tips close on the lice: the tweezers' picture has its tips up and to the left.
    const eng::Vec2 onLice = m_pHost->getTreatmentNode()->convertToWorldSpace(
        m_pLouse->getPosition() + eng::Vec2(57, -111));
    // MoveTo works in the coordinates of the sprite's parent, while the lice are placed in the
    // treatment node's, so the point goes through world space. Without a parent the world point is
    // used unchanged.
    eng::Node* parent = sprite->getParent();
    const eng::Vec2 target = parent != nullptr ? parent->convertToNodeSpace(onLice) : onLice;
    sprite->runAction(eng::Sequence::create(eng::MoveTo::create(kFlyDuration, target),
                                            eng::CallFunc::create([this]() { pick(); }), nullptr));
    return true;
}

void LouseTweezerHanlder::onItemDidEndedInNoneOfTarget(kids::KDTargetRectSprite* sprite) {
    sprite->backToStartLocation();
}

void LouseTweezerHanlder::pick() {
    m_pLouse->setVisible(false);
    const int model = static_cast<int>(m_pModelLayer->getModelName());
    Treatment::emitStep("lice", "louse_picked", {{"model", model}});
    eng::Armature* armature = Treatment::getToolArmature(m_pModelLayer, "tick");
    if (armature == nullptr) {
        picked();  // nothing to wait for
        return;
    }
    armature->setPosition(CFVec2InDesignFrame(480, 320) + getPickingOffset(model));
    m_pHost->getTreatmentNode()->addChild(armature, 100);
    armature->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string& name) {
            ArnatureAnimationCallback(a, type, name);
        });
    armature->getAnimation()->play("tick", 0);
}

void LouseTweezerHanlder::ArnatureAnimationCallback(eng::Armature* armature,
                                                    eng::MovementEventType type,
                                                    const std::string& name) {
    // The picking ends on LOOP_COMPLETE, so waiting for COMPLETE here, as the needle handler does,
    // would be a different event. All other events are ignored.
    if (type != eng::MovementEventType::LOOP_COMPLETE || name != "tick") {
        return;
    }
    // The armature leaves the treatment node before releaseArmture() is called for its model; keep
    // that order.
    armature->removeFromParent();
    picked();
    KdToolUtil::releaseArmture(m_pModelLayer->getModelName());
}

void LouseTweezerHanlder::picked() {
    // The treatment may have ended during the picking loop (the spot dabbed clean): the tray
    // went, and the tweezers on it with it.
    if (m_pHost->getTray() == nullptr) {
        return;
    }
    m_pTool->setVisible(false);
    // Hidden tweezers take no more touches.
    m_pTool->setTouchable(false);
    // The tweezers are already hidden here, so their way back to the tray is not seen.
    m_pTool->backToStartLocation();
    m_pSpot->setVisible(true);
    Treatment::emitStep("lice", "spot_shown");
}
