#include "Classes/handler/LouseIodinehandler.h"

#include "Classes/base/ParentsSettings.h"
#include "Classes/handler/Rubbing.h"
#include "Classes/handler/TreatmentHost.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/render/Render.h"

bool LouseIodinehandler::init(eng::Sprite* spot, eng::Sprite* bottle, IdoineTweezer* swab,
                              TreatmentHost* host) {
    m_pSpot = spot;
    m_pBottle = bottle;
    m_pSwab = swab;
    m_pHost = host;
    m_bDone = false;
    m_pSwab->setKDTargetRectSpriteDelegate(this);
    // With easy touch a near miss still reaches the target.
    m_pSwab->setReleaseReach(ParentsSettings::easyReach());
    return true;
}

void LouseIodinehandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                                kids::KDTargetRectSpriteParam /*param*/) {
    if (index == kTargetBottle) {
        if (sprite->getCurrentTarget() != kTargetBottle) {
            Treatment::emitStep("lice", "swab_dipped");
        }
        m_pSwab->setTweezerStatus(IdoineTweezer::IdoineTweezerStatusIodine);
        return;
    }
    if (index != kTargetSpot) {
        return;
    }
    // Picked means the picking has ended and the sore spot shows: dabs during the picking
    // would fade a spot the child has not seen yet and skip the whole step.
    eng::Node* louse = m_pHost->getTreatmentNode()->getChildByName("Louse");
    const bool picked = louse != nullptr && !louse->isVisible() && m_pSpot->isVisible();
    if (m_pSwab->getTweezerStatus() != IdoineTweezer::IdoineTweezerStatusIodine || !picked) {
        return;
    }
    const int opacity = Rubbing::afterMove(m_pSpot->getOpacity(), kFadePerStep, kLastFade);
    if (opacity >= 0) {
        m_pSpot->setOpacity(static_cast<uint8_t>(opacity));
        Treatment::emitStep("lice", "spot_dabbed", {{"opacity", opacity}});
        return;
    }
    m_pSpot->setOpacity(0);
    if (m_bDone) {
        return;
    }
    m_bDone = true;
    Treatment::emitStep("lice", "spot_dabbed", {{"opacity", 0}});
    // Takes the tray with the swab in the finger; the dispatcher keeps the swab alive until
    // this move has been handled.
    m_pHost->treatEnd();
}
