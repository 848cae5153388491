/*
 * Leads the injection from the first touch of the syringe to the end of the treatment. A touch
 * puts a marker on the "dazhen" area; a release on the target hides the syringe and plays
 * "needle", whose COMPLETE event calls treatEnd(). Without an armature treatEnd() is called at
 * once, so the treatment ends either way. The animation callback holds a bare pointer to this
 * handler, which must therefore live until the animation is over.
 */
#include "Classes/handler/NeedleToolHandler.h"

#include "Classes/DesignSpace.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/handler/TreatmentHost.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

bool NeedleToolHandler::init(kids::KDTargetRectSprite* tool, ModelLayer* model,
                             TreatmentHost* host) {
    m_pTool = tool;
    m_pModelLayer = model;
    m_pHost = host;
    m_bPlayed = false;
    m_pTool->setKDTargetRectSpriteDelegate(this);
    // With easy touch a near miss still reaches the target.
    m_pTool->setReleaseReach(ParentsSettings::easyReach());
    return true;
}

// The offset is added to half of SCREEN_SIZE: on a 960 by 640 screen, MODEL_CAT1 would play at
// (480, 330).
eng::Vec2 NeedleToolHandler::getInjectionOffset(ModelName model) {
    switch (model) {
        case MODEL_DOG2:
            return eng::Vec2(0, -30);
        case MODEL_DOG1:
            return eng::Vec2(-80, 0);
        case MODEL_CAT1:
            return eng::Vec2(0, 10);
        case MODEL_CAT2:
            return eng::Vec2(13, -25);
    }
    // Covers a value outside the four cases, which then plays at the exact centre.
    return eng::Vec2::ZERO;
}

void NeedleToolHandler::itemTouchDidBegan(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    // The marker's name serves as the flag: while the marker is on the node, another touch adds no
    // second one. If its picture could not be loaded, the next touch tries again.
    if (m_pHost->getTreatmentNode()->getChildByName(kTipName) != nullptr) {
        return;
    }
    eng::Sprite* tip = eng::Sprite::create("content/game/dazhen.png");
    if (tip == nullptr) {
        eng::logWarning("NeedleToolHandler: no marker picture content/game/dazhen.png");
        return;
    }
    const eng::Rect spot = InjureManger::getInstance()->getBoneRect("dazhen");
    tip->setName(kTipName);
    // This is the middle of the area: an origin of (100, 40) with a size of 20 by 10 gives (110,
    // 45).
    tip->setPosition(spot.origin + eng::Vec2(spot.size.width / 2, spot.size.height / 2));
    m_pHost->getTreatmentNode()->addChild(tip);
    Treatment::emitStep("fever", "marker_added",
                        {{"x", tip->getPosition().x}, {"y", tip->getPosition().y}});
}

bool NeedleToolHandler::onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int /*index*/) {
    // Hiding comes before the m_bPlayed test, so a repeated release leaves the syringe hidden as
    // well.
    sprite->setVisible(false);
    if (m_bPlayed) {
        return true;
    }
    m_bPlayed = true;
    // A hidden syringe takes no more touches.
    sprite->setTouchable(false);

    const ModelName model = m_pModelLayer->getModelName();
    eng::Armature* armature = Treatment::getToolArmature(m_pModelLayer, "needle");
    const eng::Vec2 at =
        eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2) + getInjectionOffset(model);
    // Emitted before the armature is tested, so the step is reported even when there is no
    // animation to play.
    Treatment::emitStep("fever", "injection_played",
                        {{"model", static_cast<int>(model)}, {"x", at.x}, {"y", at.y}});
    if (armature == nullptr) {
        m_pHost->treatEnd();  // nothing to wait for
        return true;
    }
    armature->setPosition(at);
    m_pHost->getTreatmentNode()->addChild(armature, 400);
    armature->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* a, eng::MovementEventType type, const std::string& name) {
            ArmatureAnimationCallBack(a, type, name);
        });
    armature->getAnimation()->play("needle");
    return true;
}

void NeedleToolHandler::ArmatureAnimationCallBack(eng::Armature* armature,
                                                  eng::MovementEventType type,
                                                  const std::string& name) {
    // Only the finished "needle" movement counts; its start and other events must not end the
    // treatment early.
    if (type != eng::MovementEventType::COMPLETE || name != "needle") {
        return;
    }
    armature->removeFromParent();
    // Kept as the last call, so nothing here depends on what the host leaves standing.
    m_pHost->treatEnd();
}
