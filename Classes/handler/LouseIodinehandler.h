// The iodine swab of the lice treatment: soaked at the bottle, it dabs the sore spot left by
// the picked lice until the spot has faded, which ends the treatment.
#pragma once

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

namespace eng {
class Sprite;
}
class IdoineTweezer;
class TreatmentHost;

class LouseIodinehandler : public kids::KDTargetRectSpriteDelegate {
public:
    // Target indices of the swab.
    static constexpr int kTargetSpot = 0;
    static constexpr int kTargetBottle = 1;
    // Opacity units one dab takes off the spot, and the opacity the last dab starts from.
    static constexpr int kFadePerStep = 5;
    static constexpr int kLastFade = 10;

    // Keeps the arguments and becomes the swab's delegate.
    virtual bool init(eng::Sprite* spot, eng::Sprite* bottle, IdoineTweezer* swab,
                      TreatmentHost* host);

    // Over the bottle: soaked. Over the spot, soaked and with the lice gone: one dab.
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                kids::KDTargetRectSpriteParam param) override;

    bool isDone() const { return m_bDone; }

private:
    eng::Sprite* m_pSpot = nullptr;
    eng::Sprite* m_pBottle = nullptr;
    IdoineTweezer* m_pSwab = nullptr;
    TreatmentHost* m_pHost = nullptr;
    bool m_bDone = false;
};
