/*
 * Turns a glass dragged over a target into a find, provided the target matches the pet's ailment.
 * A match settles the glass, and the end of the settling leads to onFound(), which emits the
 * event, adds the breath puff for the mouth and calls m_foundCallback. m_bFound is set when the
 * settling is ordered, so isFound() can already be true while the callback is still to come.
 * m_turn is told of the pick-up, the release, a cancelled touch and the return.
 */
#include "Classes/handler/MandifingGlassHandler.h"

#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/events/GameEvents.h"
#include "Classes/handler/InstrumentUse.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

const char* const MandifingGlassHandler::kPickEffect = "tools/select_filtericon6.mp3";
const char* const MandifingGlassHandler::kBreathParticle = "content/kouchou.plist";

namespace {

// What the glass finds over each of its targets, in target order.
struct GlassFind {
    int kind;
    const char* area;
};
// The row number is the target index, so the rows must keep the order of the glass's targets.
// Index 1, for example, counts only when the ailment is INJURE_LOUSE, and then works with the area
// "insects".
const GlassFind kFinds[3] = {
    {INJURE_HALITOSIS, "kouchou"},
    {INJURE_LOUSE, "insects"},
    {INJURE_RASH, "rash"},
};

}  // namespace

MandifingGlassHandler::~MandifingGlassHandler() = default;

void MandifingGlassHandler::init(eng::Node* viewLayer, kids::KDTargetRectSprite* tool,
                                 ModelLayer* magnifyModel) {
    m_pViewLayer = viewLayer;
    m_pTool = tool;
    m_pMagnifyModel = magnifyModel;
    if (tool != nullptr) {
        tool->setKDTargetRectSpriteDelegate(this);
        tool->setReleaseReach(ParentsSettings::easyReach());
        // With easy touch the glass finds what it passes close by.
        tool->setMoveReach(ParentsSettings::easyReach());
    }
}

void MandifingGlassHandler::itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* /*touch*/) {
    // Once the ailment is found, a touch neither starts a new turn nor plays the sound.
    if (m_bFound) {
        return;
    }
    m_turn.pickUp(sprite);
    KDAudioPlayer::getInstance()->playEffect(kPickEffect);
}

void MandifingGlassHandler::itemTouchDidEnded(kids::KDBaseSprite* /*sprite*/,
                                              eng::Touch* /*touch*/) {
    m_turn.release();
}

void MandifingGlassHandler::itemTouchDidCancel(kids::KDBaseSprite* sprite, eng::Touch* /*touch*/) {
    m_turn.lose(sprite);
}

void MandifingGlassHandler::onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                                   kids::KDTargetRectSpriteParam /*param*/) {
    if (m_bFound) {
        return;
    }
    InjureInfo* info = InjureManger::getInstance()->getInternalInjureInfo();
    // The range test stands before the table lookup, so an index such as -1 or 3 never reads
    // outside the three rows. Without an ailment, or over the wrong area, the move simply has no
    // effect and the glass can be dragged on.
    if (info == nullptr || index < 0 || index > 2 || info->m_iKind != kFinds[index].kind) {
        return;
    }
    // The area and its rectangle are captured by value below, so they are still valid when
    // onFound() runs after this method has returned.
    const std::string area = kFinds[index].area;
    const eng::Rect rect = InjureManger::getInstance()->getBoneRect(area);
    m_turn.release();
    // The mouth is left out because its sign is the particle puff in onFound().
    if (area != "kouchou" && m_pMagnifyModel != nullptr && m_pMagnifyModel->getArmature()) {
        // The lice or the rash become visible in the magnified pet only.
        for (eng::Bone* bone : m_pMagnifyModel->getArmature()->getBones()) {
            // The search stops at the first bone of that name. If there is none, nothing is
            // revealed but the find still goes ahead.
            if (bone->getBoneName() == area) {
                bone->changeDisplayWithIndex(0, true);
                break;
            }
        }
        m_pMagnifyModel->getArmature()->updateBoneTransforms();
    }
    // The glass settles on the find and takes no more touches.
    settleOnFind(sprite, eng::Vec2(rect.getMidX(), rect.getMidY()), kSettleDuration, kFoundDelay,
                 kFoundActionTag, [this, area, rect]() { onFound(area, rect); });
    // From here on further moves return early, so a find is settled and reported once.
    m_bFound = true;
}

void MandifingGlassHandler::onFound(const std::string& area, const eng::Rect& rect) {
    // The ailment is looked up again after the settling; if there is none by then, the event
    // carries kind -1.
    InjureInfo* info = InjureManger::getInstance()->getInternalInjureInfo();
    GameEvents::emit("instrument_found", {{"instrument", "magnifier"},
                                          {"kind", info != nullptr ? info->m_iKind : -1},
                                          {"area", area}});
    // The event has gone out by now; without a callback the puff is skipped too.
    if (!m_foundCallback) {
        return;
    }
    if (area == "kouchou") {
        // The bad breath puffs out of the mouth, over the pet and the instruments.
        if (auto* puff = eng::ParticleSystemQuad::create(kBreathParticle)) {
            eng::Vec2 centre(rect.getMidX(), rect.getMidY());
            // The rectangle's middle is treated as a world point and converted for the view layer.
            // Without that layer the puff is not shown, yet the callback below still runs.
            if (m_pViewLayer != nullptr) {
                puff->setPosition(m_pViewLayer->convertToNodeSpace(centre));
                puff->setAutoRemoveOnFinish(true);
                m_pViewLayer->addChild(puff, kParticleZOrder);
            }
        }
    }
    m_foundCallback();
}

void MandifingGlassHandler::onItemBackToStartLocation(kids::KDSprite* sprite) {
    sprite->setVisible(true);
    m_turn.putBack(sprite);
}
