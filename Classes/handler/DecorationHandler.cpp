#include "Classes/handler/DecorationHandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/events/GameEvents.h"

const char* const DecorationHandler::kPickSound = "dress/sticker_pick.mp3";
const char* const DecorationHandler::kDropSound = "dress/sticker_drop.mp3";
const char* const DecorationHandler::kBinSound = "dress/sticker_bin.mp3";

void DecorationHandler::init(kids::KDTargetRectSprite* decoration, eng::Node* target) {
    m_pTarget = target;
    if (decoration != nullptr) {
        decoration->setKDTargetRectSpriteDelegate(this);
        // The target is the bin: a sticker put down beside it stays where the child put it, so
        // it gets no release reach, easy touch or not.
    }
}

void DecorationHandler::itemTouchDidBegan(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    KDAudioPlayer::getInstance()->playEffect(kPickSound);
}

void DecorationHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* /*sprite*/, int /*index*/,
                                               kids::KDTargetRectSpriteParam /*param*/) {
    // Moves over the button keep arriving during a drag; the tag check stops them from stacking
    // pulses.
    if (m_pTarget == nullptr || m_pTarget->getActionByTag(kPulseTag) != nullptr) {
        return;
    }
    // One beat lasts 0.8 seconds: up to 1.05, down to 0.95, then back to 1.0.
    eng::Action* pulse = eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.05f), eng::ScaleTo::create(0.4f, 0.95f),
                              eng::ScaleTo::create(0.2f, 1.0f), nullptr));
    pulse->setTag(kPulseTag);
    m_pTarget->runAction(pulse);
}

void DecorationHandler::onItemDidMovedOutTarget(kids::KDTargetRectSprite* /*sprite*/,
                                                int /*index*/) {
    stopPulse();
}

bool DecorationHandler::onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int /*index*/) {
    // The sticker leaves from inside the button, so no move-out will ever stop the pulse.
    stopPulse();
    if (sprite == nullptr) {
        return true;
    }
    sprite->setTouchable(false);
    KDAudioPlayer::getInstance()->playEffect(kBinSound);
    eng::Vec2 to = sprite->getPosition();
    if (m_pTarget != nullptr && sprite->getParent() != nullptr) {
        // The button lives in the layout, the sticker on the screen: meet at the button's
        // centre in the sticker's own parent space.
        const eng::Size& size = m_pTarget->getContentSize();
        eng::Vec2 centre =
            m_pTarget->convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
        to = sprite->getParent()->convertToNodeSpace(centre);
    }
    GameEvents::emit("decoration_deleted",
                     {{"x", sprite->getPosition().x}, {"y", sprite->getPosition().y}});
    sprite->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(kThrowDuration, 0.0f),
                                                 eng::MoveTo::create(kThrowDuration, to), nullptr),
                              eng::RemoveSelf::create(), nullptr));
    return true;
}

void DecorationHandler::onItemDidEndedInNoneOfTarget(kids::KDTargetRectSprite* sprite) {
    if (sprite != nullptr) {
        KDAudioPlayer::getInstance()->playEffect(kDropSound);
        GameEvents::emit("decoration_moved",
                         {{"x", sprite->getPosition().x}, {"y", sprite->getPosition().y}});
    }
}

void DecorationHandler::stopPulse() {
    if (m_pTarget == nullptr) {
        return;
    }
    m_pTarget->stopActionByTag(kPulseTag);
    // The pulse can be stopped in mid-beat, which would leave the button slightly too large or
    // small.
    m_pTarget->setScale(1.0f);
}
