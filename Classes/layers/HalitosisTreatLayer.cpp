/*
 * Sets up a treatment screen with two pictures at the pet's mouth and a brush on the tray that is
 * aimed at one of them. create runs init, which keeps the model and calls createTool. That in turn
 * hands the model, the brush and both pictures to the handler, so all of them must be set before
 * the handler starts.
 */
#include "Classes/layers/HalitosisTreatLayer.h"

#include "Classes/layers/TreatTools.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "engine/render/Render.h"

HalitosisTreatLayer* HalitosisTreatLayer::create(ModelLayer* model) {
    return eng::createWith(new HalitosisTreatLayer(),
                           [&](HalitosisTreatLayer* layer) { return layer->init(model); });
}

bool HalitosisTreatLayer::init(ModelLayer* model) {
    if (!TreatLayer::init() || model == nullptr) {
        return false;
    }
    m_pModelLayer = model;
    createTool();
    return true;
}

void HalitosisTreatLayer::createTool() {
    eng::Sprite* tray = TreatTools::createTray(this);
    m_pMouth = eng::Sprite::create("content/game/magnify_1.png");
    m_pStain = eng::Sprite::create("content/game/magnify_4.png");
    m_pToothbrush = kids::KDTargetRectSprite::create("content/game/toothbrush_d.png");
    // A missing picture does not fail init: the layer is still created, but without a brush or a
    // started handler.
    if (tray == nullptr || m_pMouth == nullptr || m_pStain == nullptr || m_pToothbrush == nullptr) {
        eng::logWarning("HalitosisTreatLayer: a picture of the mouth or the brush is missing");
        m_pToothbrush = nullptr;
        return;
    }
    const eng::Rect mouth = InjureManger::getInstance()->getBoneRect("kouchou");
    // With the mouth centred at x 400 and a picture 300 wide, both pictures go to x 250.
    const eng::Vec2 at(mouth.getMidX() - m_pMouth->getContentSize().width / 2, mouth.getMidY());
    m_pMouth->setPosition(at);
    addChild(m_pMouth);
    m_pStain->setPosition(at);
    addChild(m_pStain);

    TreatTools::placeOnTray(m_pToothbrush, eng::Vec2(80, 320));
    m_pToothbrush->addTargetRect(m_pStain);
    tray->addChild(m_pToothbrush);
    m_handler.init(m_pModelLayer, m_pToothbrush, m_pStain, m_pMouth, this);
}
