/*
 * Takes the splinter out in a single move: when the tool comes over its target, the injury tagged
 * INJURE_GLASS is looked up in the kept layer, both pictures are swapped and the injury's status
 * moves on. That status is the only memory of the step; the handler keeps no flag of its own.
 */
#include "Classes/handler/TweezerHandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/views/InjureSprite.h"

void TweezerHandler::init(eng::Node* injureLayer, std::vector<InjureSprite*> /*sprites*/,
                          kids::KDTargetRectSprite* tool) {
    m_pInjureLayer = injureLayer;
    if (tool != nullptr) {
        tool->setKDTargetRectSpriteDelegate(this);
        // With easy touch a near miss still reaches the target.
        tool->setReleaseReach(ParentsSettings::easyReach());
    }
}

void TweezerHandler::itemTouchDidBegan(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    KDAudioPlayer::getInstance()->playEffect("tweezers_pick.mp3");
}

void TweezerHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* tool, int /*index*/,
                                            kids::KDTargetRectSpriteParam /*param*/) {
    auto* glass = m_pInjureLayer != nullptr
                      ? dynamic_cast<InjureSprite*>(m_pInjureLayer->getChildByTag(INJURE_GLASS))
                      : nullptr;
    // Repeated calls while the tool stays over the target end here, so the sound and the swap
    // happen once.
    if (glass == nullptr || glass->getStatus() != InjureSprite::kStatusUntreated) {
        return;
    }
    glass->setTexture("content/game/glass_1.png");
    tool->setTexture("content/game/glass_6.png");
    glass->setStatus(InjureSprite::kStatusSplinterOut);
    KDAudioPlayer::getInstance()->playEffect("tools/tweezers_pullout.mp3");
}
