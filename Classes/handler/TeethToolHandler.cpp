#include "Classes/handler/TeethToolHandler.h"

#include "Classes/base/ParentsSettings.h"
#include "Classes/handler/Rubbing.h"
#include "Classes/handler/TreatmentHost.h"
#include "engine/render/Render.h"

bool TeethToolHandler::init(ModelLayer* model, kids::KDTargetRectSprite* tool, eng::Sprite* stain,
                            eng::Sprite* mouth, TreatmentHost* host) {
    m_pModelLayer = model;
    m_pTool = tool;
    m_pStain = stain;
    m_pMouth = mouth;
    m_pHost = host;
    m_bDone = false;
    m_pTool->setKDTargetRectSpriteDelegate(this);
    // With easy touch a near miss still reaches the target.
    m_pTool->setReleaseReach(ParentsSettings::easyReach());
    return true;
}

void TeethToolHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* /*sprite*/, int /*index*/,
                                              kids::KDTargetRectSpriteParam /*param*/) {
    const int opacity = Rubbing::afterMove(m_pStain->getOpacity(), kWipePerStep, kLastWipe);
    if (opacity >= 0) {
        m_pStain->setOpacity(static_cast<uint8_t>(opacity));
        Treatment::emitStep("breath", "brushed", {{"opacity", opacity}});
        return;
    }
    m_pStain->setOpacity(0);
    if (m_bDone) {
        return;
    }
    m_bDone = true;
    Treatment::emitStep("breath", "brushed", {{"opacity", 0}});
    // Takes the tray, and the brush in the finger with it; the dispatcher keeps the brush
    // alive until this move has been handled.
    m_pHost->treatEnd();
}

void TeethToolHandler::onItemDidEndedInNoneOfTarget(kids::KDTargetRectSprite* sprite) {
    // Moves add up: a second glide on top of the brush's own would carry it past the tray.
    if (!sprite->isGoingBack()) {
        sprite->backToStartLocation();
    }
}
