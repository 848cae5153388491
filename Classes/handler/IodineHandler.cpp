/*
 * Fades an injury step by step as the tool moves over it, while a stain beneath it grows visible
 * by the same amount. The move handler chooses the injury by target index and lets it through only
 * in its starting status; dab does one step and sets the finishing status at the end. That status
 * shuts out further moves and is the one BandageHandler waits for.
 */
#include "Classes/handler/IodineHandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/handler/Rubbing.h"
#include "Classes/views/InjureSprite.h"

void IodineHandler::init(eng::Node* injureLayer, std::vector<InjureSprite*> /*sprites*/,
                         kids::KDTargetRectSprite* tool) {
    m_pInjureLayer = injureLayer;
    if (tool != nullptr) {
        tool->setKDTargetRectSpriteDelegate(this);
        // With easy touch a near miss still reaches the target.
        tool->setReleaseReach(ParentsSettings::easyReach());
    }
}

void IodineHandler::itemTouchDidBegan(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    KDAudioPlayer::getInstance()->playEffect("tools/woundplast_pick.mp3");
}

void IodineHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* /*tool*/, int index,
                                           kids::KDTargetRectSpriteParam /*param*/) {
    eng::log("%s,%s", "IodineHandler.cpp", "onItemDidMovedInTarget");
    if (m_pInjureLayer == nullptr) {
        return;
    }
    if (index == 0) {
        auto* glass = dynamic_cast<InjureSprite*>(m_pInjureLayer->getChildByTag(INJURE_GLASS));
        if (glass != nullptr && glass->getStatus() == InjureSprite::kStatusSplinterOut) {
            dab(glass, "content/game/glass_7.png", "glaseInureHide",
                InjureSprite::kStatusHoleClean);
        }
    } else if (index == 1) {
        auto* wound = dynamic_cast<InjureSprite*>(m_pInjureLayer->getChildByTag(INJURE_SKIN_WOUND));
        if (wound != nullptr && wound->getStatus() == InjureSprite::kStatusUntreated) {
            // The wound finishes on kStatusSplinterOut, the status that the other injury starts
            // from here.
            dab(wound, "content/game/bruise_iodine.png", "woundInjureHide",
                InjureSprite::kStatusSplinterOut);
        }
    }
}

void IodineHandler::dab(InjureSprite* injure, const char* coverPicture, const char* coverName,
                        int finishStatus) {
    // The first move creates the stain; later moves find it again by name.
    eng::Node* cover = m_pInjureLayer->getChildByName(coverName);
    if (cover == nullptr) {
        eng::Sprite* stain = eng::Sprite::create(coverPicture);
        if (stain == nullptr) {
            // The stain is only a picture; the dabbing still counts without it.
            stain = eng::Sprite::create();
        }
        stain->setPosition(injure->getPosition());
        stain->setName(coverName);
        stain->setOpacity(0);
        // One level below the injury, so the stain shows through as the injury fades.
        m_pInjureLayer->addChild(stain, injure->getLocalZOrder() - 1);
        cover = stain;
    }
    // A negative result means the rubbing is finished.
    const int opacity = Rubbing::afterMove(injure->getOpacity(), kOpacityStep, kOpacityFloor);
    if (opacity >= 0) {
        injure->setOpacity(static_cast<uint8_t>(opacity));
    } else {
        injure->setOpacity(0);
        injure->setStatus(finishStatus);
    }
    // Must follow the injury's update, since it reads the new opacity: 195 left on the injury
    // gives the stain 60, and 0 gives it the full 255.
    cover->setOpacity(static_cast<uint8_t>(255 - injure->getOpacity()));
}
