/*
 * Clears the other tools off the screen while one is in use, and glides a tool to a point before
 * running a callback. The in-use flag decides whether a lost touch brings the others back.
 */
#include "Classes/handler/InstrumentUse.h"

#include "Classes/Depends/sprites/KDActionManager.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"

namespace {

// The delegates of the shelf's instruments hear only their own instrument.
kids::KDTargetRectSprite* instrument(kids::KDBaseSprite* tool) {
    // The cast is unchecked: the argument must really be a KDTargetRectSprite.
    return static_cast<kids::KDTargetRectSprite*>(tool);
}

}  // namespace

void InstrumentTurn::pickUp(kids::KDBaseSprite* tool) {
    m_bInUse = true;
    kids::KDActionManager::getInstance()->moveOtnerToolOutScreen(instrument(tool));
}

bool InstrumentTurn::lose(kids::KDBaseSprite* tool) {
    if (!m_bInUse) {
        return false;
    }
    m_bInUse = false;
    kids::KDActionManager::getInstance()->moveOtnerToolInScreen(instrument(tool));
    return true;
}

// Doesn't test the flag, because release() may have cleared it while the others were still away.
void InstrumentTurn::putBack(kids::KDBaseSprite* tool) {
    m_bInUse = false;
    kids::KDActionManager::getInstance()->moveOtnerToolInScreen(instrument(tool));
}

void settleOnFind(kids::KDTargetRectSprite* tool, const eng::Vec2& worldPoint, float seconds,
                  float pause, int tag, std::function<void()> then) {
    tool->setMovable(false);
    tool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeNone);
    tool->setTouchable(false);
    // MoveTo works in the parent's space, hence the conversion; without a parent the point is used
    // as it is.
    eng::Vec2 target = worldPoint;
    if (eng::Node* parent = tool->getParent()) {
        target = parent->convertToNodeSpace(target);
    }
    auto* sequence =
        eng::Sequence::create(eng::MoveTo::create(seconds, target), eng::DelayTime::create(pause),
                              eng::CallFunc::create(std::move(then)), nullptr);
    // Stopping the action by this tag also drops the callback, which is its last step.
    sequence->setTag(tag);
    tool->runAction(sequence);
}
