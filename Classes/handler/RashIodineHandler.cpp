#include "Classes/handler/RashIodineHandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/handler/Rubbing.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/layers/TreatTools.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/render/Render.h"

bool RashIodineHandler::init(eng::Sprite* rash, eng::Sprite* bottle, IdoineTweezer* swab,
                             TreatLayer* treatLayer) {
    m_pRash = rash;
    m_pBottle = bottle;
    m_pSwab = swab;
    m_pTreatLayer = treatLayer;
    m_bDone = false;
    m_bBottleOpen = false;
    m_pSwab->setKDTargetRectSpriteDelegate(this);
    return true;
}

void RashIodineHandler::itemTouchDidBegan(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    KDAudioPlayer::getInstance()->playEffect("tools/woundplast_pick.mp3");
}

void RashIodineHandler::setBottleOpen(bool open) {
    m_pBottle->setTexture(open ? kBottleOpen : kBottleOff);
    if (open != m_bBottleOpen) {
        m_bBottleOpen = open;
        TreatTools::emitStep("rash", open ? "bottle_opened" : "bottle_closed");
    }
}

void RashIodineHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                               kids::KDTargetRectSpriteParam /*param*/) {
    if (index == kTargetBottle) {
        if (sprite->getCurrentTarget() != kTargetBottle) {
            TreatTools::emitStep("rash", "swab_dipped");
        }
        m_pSwab->setTweezerStatus(IdoineTweezer::IdoineTweezerStatusIodine);
        setBottleOpen(true);
        return;
    }
    if (index != kTargetRash ||
        m_pSwab->getTweezerStatus() != IdoineTweezer::IdoineTweezerStatusIodine) {
        return;
    }
    const int opacity = Rubbing::afterMove(m_pRash->getOpacity(), kFadePerStep, kLastFade);
    if (opacity >= 0) {
        m_pRash->setOpacity(static_cast<uint8_t>(opacity));
        TreatTools::emitStep("rash", "rash_dabbed", {{"opacity", opacity}});
        return;
    }
    m_pRash->setOpacity(0);
    if (m_bDone) {
        return;
    }
    m_bDone = true;
    TreatTools::emitStep("rash", "rash_dabbed", {{"opacity", 0}});
    m_pSwab->setVisible(false);
    m_pSwab->setTouchable(false);
    if (m_pTreatLayer->m_stepEndCallback) {
        // A copy: the step's end may set another callback.
        auto stepEnd = m_pTreatLayer->m_stepEndCallback;
        stepEnd(0);
    }
}

void RashIodineHandler::onItemDidMovedOutTarget(kids::KDTargetRectSprite* /*sprite*/, int index) {
    if (index == kTargetBottle) {
        setBottleOpen(false);
    }
}

bool RashIodineHandler::onItemDidEndedInTarget(kids::KDTargetRectSprite* /*sprite*/, int index) {
    // The swab glides back to the tray without leaving the bottle move by move.
    if (index == kTargetBottle && m_bBottleOpen) {
        setBottleOpen(false);
    }
    return false;
}
