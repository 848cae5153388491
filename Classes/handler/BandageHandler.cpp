/*
 * Turns a release of the dragged tool over one of two injuries into a picture stuck on that
 * injury. The release handler picks the injury by target index, accepts it only in the status that
 * the step before leaves, and marks it covered. The return handler then shows the tool again and,
 * once both injuries are covered, calls the completion callback. Progress lives in the injuries'
 * statuses, not in this class.
 */
#include "Classes/handler/BandageHandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/views/InjureSprite.h"

void BandageHandler::init(eng::Node* injureLayer, std::vector<InjureSprite*> /*sprites*/,
                          kids::KDTargetRectSprite* tool) {
    m_pInjureLayer = injureLayer;
    if (tool != nullptr) {
        tool->setKDTargetRectSpriteDelegate(this);
        // With easy touch a near miss still reaches the target.
        tool->setReleaseReach(ParentsSettings::easyReach());
    }
}

// Looks the injury up anew on each call. Null when there is no layer, no child with that tag, or a
// child of another type.
InjureSprite* BandageHandler::injure(int tag) const {
    return m_pInjureLayer != nullptr
               ? dynamic_cast<InjureSprite*>(m_pInjureLayer->getChildByTag(tag))
               : nullptr;
}

void BandageHandler::itemTouchDidBegan(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    KDAudioPlayer::getInstance()->playEffect("tools/woundplast_pick.mp3");
}

bool BandageHandler::onItemDidEndedInTarget(kids::KDTargetRectSprite* tool, int index) {
    InjureSprite* target = nullptr;
    const char* name = nullptr;
    if (index == 0) {
        InjureSprite* glass = injure(INJURE_GLASS);
        if (glass != nullptr && glass->getStatus() == InjureSprite::kStatusHoleClean &&
            m_pInjureLayer->getChildByName("bandage1") == nullptr) {
            target = glass;
            name = "bandage1";
        }
    } else if (index == 1) {
        InjureSprite* wound = injure(INJURE_SKIN_WOUND);
        if (wound != nullptr && wound->getStatus() == InjureSprite::kStatusSplinterOut &&
            m_pInjureLayer->getChildByName("bandage2") == nullptr) {
            target = wound;
            name = "bandage2";
        }
    }
    // A target implies that the layer is set, so the code below uses it unchecked.
    if (target == nullptr) {
        return false;
    }
    // Hidden until onItemBackToStartLocation shows it again.
    tool->setVisible(false);
    eng::Sprite* bandage = eng::Sprite::createWithTexture(tool->getTexture());
    // An empty sprite stands in, so the injury still gets its named child and counts as covered.
    if (bandage == nullptr) {
        bandage = eng::Sprite::create();
    }
    bandage->setName(name);
    // The tool and the copy have different parents, so the position goes through world space to
    // keep the copy where the tool was let go.
    const eng::Vec2 world = tool->getParent() != nullptr
                                ? tool->getParent()->convertToWorldSpace(tool->getPosition())
                                : tool->getPosition();
    bandage->setPosition(m_pInjureLayer->convertToNodeSpace(world));
    m_pInjureLayer->addChild(bandage, 100);
    bandage->runAction(eng::MoveTo::create(kStickSeconds, target->getPosition()));
    // Set at once, not after the glide, so the check on the tool's return already sees it.
    target->setStatus(InjureSprite::kStatusCovered);
    return true;
}

void BandageHandler::onItemBackToStartLocation(kids::KDSprite* sprite) {
    if (sprite != nullptr) {
        sprite->setVisible(true);
    }
    InjureSprite* glass = injure(INJURE_GLASS);
    InjureSprite* wound = injure(INJURE_SKIN_WOUND);
    if (glass != nullptr && wound != nullptr &&
        glass->getStatus() == InjureSprite::kStatusCovered &&
        wound->getStatus() == InjureSprite::kStatusCovered && m_completeCallback) {
        m_completeCallback();
    }
}
