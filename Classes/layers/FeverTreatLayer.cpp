/*
 * Builds the treatment in which a pet's red ears are cured with a syringe. The model is kept
 * first, the tool is laid out next and the red ears are shown last. The needle handler receives
 * the syringe, the model and this layer, and cureShown takes the red look away again with a timed
 * fade.
 */
#include "Classes/layers/FeverTreatLayer.h"

#include "Classes/layers/TreatTools.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"

FeverTreatLayer* FeverTreatLayer::create(ModelLayer* model) {
    return eng::createWith(new FeverTreatLayer(),
                           [&](FeverTreatLayer* layer) { return layer->init(model); });
}

// A null model or a failed base init makes creation fail, while a pet without the ear bone is
// accepted. The model must be stored before createTool runs, because createTool passes it on to
// the handler.
bool FeverTreatLayer::init(ModelLayer* model) {
    if (!TreatLayer::init() || model == nullptr) {
        return false;
    }
    m_pModelLayer = model;
    createTool();
    eng::Armature* pet = m_pModelLayer->getArmature();
    eng::Bone* ears = pet != nullptr ? pet->getBone("ear red") : nullptr;
    if (ears != nullptr) {
        ears->changeDisplayWithIndex(0, true);
    }
    return true;
}

void FeverTreatLayer::cureShown() {
    eng::Armature* pet = m_pModelLayer != nullptr ? m_pModelLayer->getArmature() : nullptr;
    eng::Bone* ears = pet != nullptr ? pet->getBone("ear red") : nullptr;
    eng::Node* red = ears != nullptr ? ears->getDisplayRenderNode() : nullptr;
    if (red != nullptr) {
        // The display is switched only after the fade, so the ears do not vanish at once. The
        // opacity goes back to 255 because the fade leaves the node at 0, and it would be
        // invisible if shown again.
        red->runAction(eng::Sequence::create(eng::FadeOut::create(kCureFadeSeconds),
                                             eng::CallFunc::create([ears, red] {
                                                 ears->changeDisplayWithIndex(-1, true);
                                                 red->setOpacity(255);
                                             }),
                                             nullptr));
    }
    if (eng::Node* mark = getChildByName(NeedleToolHandler::kTipName)) {
        mark->runAction(eng::Sequence::create(eng::FadeOut::create(kCureFadeSeconds),
                                              eng::RemoveSelf::create(), nullptr));
    }
}

void FeverTreatLayer::createTool() {
    eng::Sprite* tray = TreatTools::createTray(this);
    m_pSyringe = kids::KDTargetRectSprite::create("content/game/workdrum_d.png");
    if (tray == nullptr || m_pSyringe == nullptr) {
        eng::logWarning("FeverTreatLayer: the tray or the syringe is missing");
        return;
    }
    m_pSyringe->setCollisionRect(eng::Rect(0, 10, 20, 20));
    TreatTools::placeOnTray(m_pSyringe, eng::Vec2(80, 320));
    m_pSyringe->addTargetRect(InjureManger::getInstance()->getBoneRect("dazhen"));
    tray->addChild(m_pSyringe);
    m_handler.init(m_pSyringe, m_pModelLayer, this);
}
