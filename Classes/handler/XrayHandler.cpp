#include "Classes/handler/XrayHandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/events/GameEvents.h"
#include "Classes/handler/InstrumentUse.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"

const char* const XrayHandler::kHumEffect = "tools/xray_use.mp3";
const char* const XrayHandler::kPickEffect = "tools/xray_pick.mp3";

XrayHandler::~XrayHandler() {
    // The screen goes while the plate is held: its hum goes with it.
    stopHum();
}

void XrayHandler::init(eng::Node* viewLayer, ModelLayer* xrayModel,
                       kids::KDTargetRectSprite* tool) {
    m_pViewLayer = viewLayer;
    m_pXrayModel = xrayModel;
    m_pTool = tool;
    if (tool != nullptr) {
        tool->setKDTargetRectSpriteDelegate(this);
        tool->setReleaseReach(ParentsSettings::easyReach());
        // With easy touch the plate finds a bone it passes close by.
        tool->setMoveReach(ParentsSettings::easyReach());
    }
}

void XrayHandler::startHum() {
    // One hum per touch: a touch that interrupts the glide back finds the previous one still
    // running.
    stopHum();
    KDAudioPlayer::getInstance()->playEffectLoop(kHumEffect);
    m_bHumming = true;
}

// The flag makes a second call return at once, so the destructor, startHum, onFound and the return
// or cancel of a touch can each call this without knowing whether the loop has already ended.
void XrayHandler::stopHum() {
    if (!m_bHumming) {
        return;
    }
    m_bHumming = false;
    KDAudioPlayer::getInstance()->stopEffectLoop(std::string(kHumEffect));
}

void XrayHandler::itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* /*touch*/) {
    if (m_bFound) {
        return;  // the plate rests on the bone; it has nothing more to show
    }
    m_turn.pickUp(sprite);
    KDAudioPlayer::getInstance()->playEffect(kPickEffect);
    startHum();
}

void XrayHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                         kids::KDTargetRectSpriteParam /*param*/) {
    eng::log("XrayHandler::onItemDidMovedInTarget index %d", index);
    InjureInfo* info = InjureManger::getInstance()->getInternalInjureInfo();
    if (info == nullptr || info->m_iBoneIndex != index || info->m_iKind != INJURE_BONE_BREAK ||
        m_bFound) {
        return;
    }
    m_bFound = true;
    // The plate stays on the bone and takes no more touches.
    const eng::Rect rect = getBreakBoneRect(info);
    const eng::Vec2 centre(rect.getMidX(), rect.getMidY());
    settleOnFind(sprite, eng::Vec2(centre.x, centre.y + kSnapOffsetY), kSnapDuration, kFoundDelay,
                 kFoundActionTag, [this]() { onFound(); });
    eng::log("XrayHandler: broken bone rect (%f,%f,%f,%f), centre (%f,%f)", rect.origin.x,
             rect.origin.y, rect.size.width, rect.size.height, centre.x, centre.y);
    if (m_pXrayModel != nullptr) {
        m_pXrayModel->displayBreakBone();
    }
}

void XrayHandler::onFound() {
    // The hum ends with the find, whoever listens to it; the plate is out of the hand.
    stopHum();
    m_turn.release();
    InjureInfo* info = InjureManger::getInstance()->getInternalInjureInfo();
    const int index = info != nullptr ? info->m_iBoneIndex : 0;
    GameEvents::emit("instrument_found", {{"instrument", "xray"},
                                          {"kind", info != nullptr ? info->m_iKind : -1},
                                          {"area", InjureManger::boneArea(index)}});
    if (!m_foundCallback) {
        return;
    }
    m_foundCallback();
    const ModelName model = m_pXrayModel != nullptr ? m_pXrayModel->getModelName() : MODEL_DOG1;
    if (model == MODEL_CAT2 || model == MODEL_CAT1) {
        KDAudioPlayer::getInstance()->playEffectRandom("model/animal_cat_meow", 7);
    } else {
        KDAudioPlayer::getInstance()->playEffectRandom("model/animal_dog_bark", 9);
    }
}

eng::Rect XrayHandler::getBreakBoneRect(InjureInfo* info) {
    if (info == nullptr || info->m_iKind != INJURE_BONE_BREAK) {
        eng::log("XrayHandler::getBreakBoneRect: the ailment is no fracture");
        return eng::Rect();
    }
    if (info->m_iBoneIndex < 0 || info->m_iBoneIndex >= InjureManger::kBoneCount) {
        return eng::Rect();
    }
    return InjureManger::getInstance()->getBoneRect(InjureManger::boneArea(info->m_iBoneIndex));
}

void XrayHandler::onItemBackToStartLocation(kids::KDSprite* sprite) {
    sprite->setVisible(true);
    m_turn.putBack(sprite);
    stopHum();
}

void XrayHandler::itemTouchDidCancel(kids::KDBaseSprite* sprite, eng::Touch* /*touch*/) {
    // The plate in the hand hums: a lost touch ends both.
    if (m_turn.lose(sprite)) {
        stopHum();
    }
}
