/*
 * Drives the dabbing from the swab's move events. A move over the bottle soaks the swab, and moves
 * over the rash then lower its opacity until it counts as wiped away, which hides the swab and
 * calls finishStep(0) once. Nothing here dries the swab, so one dip is enough for the whole rash.
 * The bottle's picture opens on a move over it and closes on leaving or release.
 */
#include "Classes/handler/RashIodineHandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/handler/Rubbing.h"
#include "Classes/handler/TreatmentHost.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/render/Render.h"

bool RashIodineHandler::init(eng::Sprite* rash, eng::Sprite* bottle, IdoineTweezer* swab,
                             TreatmentHost* host) {
    m_pRash = rash;
    m_pBottle = bottle;
    m_pSwab = swab;
    m_pHost = host;
    m_bDone = false;
    m_bBottleOpen = false;
    m_pSwab->setKDTargetRectSpriteDelegate(this);
    // With easy touch a near miss still reaches the target.
    m_pSwab->setReleaseReach(ParentsSettings::easyReach());
    return true;
}

void RashIodineHandler::itemTouchDidBegan(kids::KDBaseSprite* /*sprite*/, eng::Touch* /*touch*/) {
    KDAudioPlayer::getInstance()->playEffect("tools/woundplast_pick.mp3");
}

// Moves over the bottle call this again and again; the event goes out only when the state changes.
void RashIodineHandler::setBottleOpen(bool open) {
    m_pBottle->setTexture(open ? kBottleOpen : kBottleOff);
    if (open != m_bBottleOpen) {
        m_bBottleOpen = open;
        Treatment::emitStep("rash", open ? "bottle_opened" : "bottle_closed");
    }
}

void RashIodineHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                               kids::KDTargetRectSpriteParam /*param*/) {
    if (index == kTargetBottle) {
        // Reports a dip only while the sprite's current target is not yet the bottle, so further
        // moves during the same visit are not counted as new dips.
        if (sprite->getCurrentTarget() != kTargetBottle) {
            Treatment::emitStep("rash", "swab_dipped");
        }
        m_pSwab->setTweezerStatus(IdoineTweezer::IdoineTweezerStatusIodine);
        setBottleOpen(true);
        return;
    }
    if (index != kTargetRash ||
        m_pSwab->getTweezerStatus() != IdoineTweezer::IdoineTweezerStatusIodine) {
        return;
    }
    // From opacity 255 with one rub per move, 49 moves bring the rash to 10 and the 50th returns
    // -1. With two rubs per move, 24 moves leave 15, and the 25th takes it to 10 and then wipes
    // it.
    const int opacity = Rubbing::afterMove(m_pRash->getOpacity(), kFadePerStep, kLastFade);
    if (opacity >= 0) {
        m_pRash->setOpacity(static_cast<uint8_t>(opacity));
        Treatment::emitStep("rash", "rash_dabbed", {{"opacity", opacity}});
        return;
    }
    m_pRash->setOpacity(0);
    // An opacity of 0 gives -1 again on a further move, so m_bDone is what stops a second
    // finishStep().
    if (m_bDone) {
        return;
    }
    m_bDone = true;
    Treatment::emitStep("rash", "rash_dabbed", {{"opacity", 0}});
    m_pSwab->setVisible(false);
    m_pSwab->setTouchable(false);
    m_pHost->finishStep(0);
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
