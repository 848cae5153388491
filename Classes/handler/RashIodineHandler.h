// The iodine swab of the rash treatment: soaked at the bottle (which stands open while the
// swab is over it), it dabs the rash until it has faded, which ends the first step.
#pragma once

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

namespace eng {
class Sprite;
}
class IdoineTweezer;
class TreatmentHost;

class RashIodineHandler : public kids::KDTargetRectSpriteDelegate {
public:
    static constexpr int kTargetRash = 0;
    static constexpr int kTargetBottle = 1;
    static constexpr int kFadePerStep = 5;
    static constexpr int kLastFade = 10;
    static constexpr const char* kBottleOff = "content/game/bottle_off.png";
    static constexpr const char* kBottleOpen = "content/game/bottle_open.png";

    // The swab picked up.
    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // Over the bottle: soaked, bottle open. Over the rash while soaked: one dab.
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                kids::KDTargetRectSpriteParam param) override;
    // Leaving the bottle closes it.
    void onItemDidMovedOutTarget(kids::KDTargetRectSprite* sprite, int index) override;
    // Let go over the bottle: the swab goes back to the tray, and the bottle closes.
    bool onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int index) override;

    // Keeps the arguments and becomes the swab's delegate.
    virtual bool init(eng::Sprite* rash, eng::Sprite* bottle, IdoineTweezer* swab,
                      TreatmentHost* host);

    bool isDone() const { return m_bDone; }

private:
    void setBottleOpen(bool open);

    eng::Sprite* m_pRash = nullptr;
    eng::Sprite* m_pBottle = nullptr;
    IdoineTweezer* m_pSwab = nullptr;
    bool m_bDone = false;
    TreatmentHost* m_pHost = nullptr;
    bool m_bBottleOpen = false;
};
