#include "Classes/handler/BandageToolHandler.h"

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/PositionTipNode.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/events/GameEvents.h"
#include "Classes/handler/TreatmentHost.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/KdToolUtil.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"

const char* const BandageToolHandler::kTipName = "postionTag";
const char* const BandageToolHandler::kCastName = "cast";

namespace {

// Gives -1 when there is no internal injury; getTipPostion then falls back to (0, 0) and
// playBandageAnimation to the leg movement.
int brokenBoneIndex() {
    InjureInfo* info = InjureManger::getInstance()->getInternalInjureInfo();
    return info != nullptr ? info->m_iBoneIndex : -1;
}

}  // namespace

bool BandageToolHandler::init(kids::KDTargetRectSprite* tool, ModelLayer* model,
                              TreatmentHost* host) {
    m_pTool = tool;
    m_pModelLayer = model;
    m_pHost = host;
    if (tool != nullptr) {
        tool->setKDTargetRectSpriteDelegate(this);
        // With easy touch a near miss still reaches the target.
        tool->setReleaseReach(ParentsSettings::easyReach());
    }
    m_bPlayed = false;
    return true;
}

void BandageToolHandler::removeTip() {
    if (m_pHost != nullptr) {
        m_pHost->getTreatmentNode()->removeChildByName(kTipName, true);
    }
}

void BandageToolHandler::itemTouchDidBegan(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    if (m_bPlayed || m_pHost == nullptr) {
        return;
    }
    // Never two markers, whatever ended (or failed to end) the previous touch.
    removeTip();
    kids::PositionTipNode* tip = kids::PositionTipNode::create();
    if (tip == nullptr) {
        eng::logWarning("BandageToolHandler: no marker pictures");
        return;
    }
    tip->setPosition(m_pHost->getTreatmentNode()->convertToNodeSpace(getTipPostion()));
    tip->setName(kTipName);
    m_pHost->getTreatmentNode()->addChild(tip);
}

void BandageToolHandler::itemTouchDidEnded(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    removeTip();
}

void BandageToolHandler::itemTouchDidCancel(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    // A lost focus ends the touch without a lift-off: the marker goes all the same.
    removeTip();
}

void BandageToolHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* /*sprite*/, int index,
                                                kids::KDTargetRectSpriteParam /*param*/) {
    eng::log("BandageToolHandler: roll over bone target %d", index);
}

// Sliding off the bone counts as applying the bandage, just like a drop on it. Both paths share
// m_bPlayed, so a slide followed by a drop plays the animation once.
void BandageToolHandler::onItemDidMovedOutTarget(kids::KDTargetRectSprite* sprite, int /*index*/) {
    sprite->setVisible(false);
    if (!m_bPlayed) {
        m_bPlayed = true;
        playBandageAnimation();
    }
}

bool BandageToolHandler::onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int /*index*/) {
    sprite->setVisible(false);
    if (!m_bPlayed) {
        m_bPlayed = true;
        playBandageAnimation();
    }
    return true;
}

void BandageToolHandler::onItemDidEndedInNoneOfTarget(kids::KDTargetRectSprite* /*sprite*/) {
    // A cancel reports its end here after itemTouchDidCancel; nothing is left to clean.
    removeTip();
}

eng::Vec2 BandageToolHandler::getTipPostion() {
    const int index = brokenBoneIndex();
    if (index < 0 || index >= InjureManger::kBoneCount) {
        return eng::Vec2(0.0f, 0.0f);
    }
    const eng::Rect rect = InjureManger::getInstance()->getBoneRect(InjureManger::boneArea(index));
    return eng::Vec2(rect.getMidX(), rect.getMidY());
}

void BandageToolHandler::playBandageAnimation() {
    if (m_pHost == nullptr || m_pModelLayer == nullptr) {
        return;
    }
    removeTip();
    GameEvents::emit("treatment_step", {{"treatment", "bone"}, {"step", "bandage"}});
    const ModelName model = m_pModelLayer->getModelName();
    eng::Armature* armature = KdToolUtil::getToolArmture(model);
    if (armature == nullptr) {
        // Without its animation the bandage is on at once, so the visit can go on.
        eng::logWarning("BandageToolHandler: no bandaging animation for model %d",
                        static_cast<int>(model));
        m_pHost->treatEnd();
        return;
    }
    m_pHost->getTreatmentNode()->addChild(armature, kAnimationZOrder);
    armature->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    eng::Vec2 offset(0.0f, 0.0f);
    if (model == MODEL_DOG2) {
        offset = eng::Vec2(0.0f, -30.0f);
    } else if (model == MODEL_DOG1) {
        offset = eng::Vec2(-80.0f, 0.0f);
    }
    armature->setPosition(CFVec2InDesignFrame(480, 320) + offset);
    armature->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string& name) {
            ArmatureAnimationCallBack(a, type, name);
        });
    // Only the first leg bone is ever broken; the third has no bandaging of its own and is
    // bandaged like the first, so its treatment ends too.
    const char* movement = brokenBoneIndex() == 1 ? "bandage-back" : "bandage-leg";
    if (!armature->getAnimation()->hasMovement(movement)) {
        eng::logWarning("BandageToolHandler: the tool animation has no movement %s", movement);
        armature->removeFromParent();
        m_pHost->treatEnd();
        KdToolUtil::releaseArmture(model);
        return;
    }
    armature->getAnimation()->play(movement);
}

void BandageToolHandler::ArmatureAnimationCallBack(eng::Armature* armature,
                                                   eng::MovementEventType type,
                                                   const std::string& /*movement*/) {
    if (type != eng::MovementEventType::COMPLETE) {
        return;
    }
    // The cast stays on the leg through the celebration (the dress-up screen that follows
    // shows the pet well again); only the little star of the last frames goes. The pet holds
    // still meanwhile, so the leg stays in its cast.
    for (eng::Bone* bone : armature->getBones()) {
        const std::string& name = bone->getBoneName();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "_star") == 0) {
            bone->changeDisplayWithIndex(-1, true);
        }
    }
    armature->setName(kCastName);
    if (m_pModelLayer != nullptr) {
        m_pModelLayer->unschedule("actionRandom");
        if (eng::Armature* pet = m_pModelLayer->getArmature()) {
            pet->getAnimation()->play("Standby", -1, 1);
        }
    }
    if (m_pHost != nullptr) {
        m_pHost->treatEnd();
    }
    if (m_pModelLayer != nullptr) {
        KdToolUtil::releaseArmture(m_pModelLayer->getModelName());
    }
}
