/*
 * Sets up a treatment in two stages, each with its own tool and handler, which share the spot and
 * the bottle. init keeps the model and calls createTool, which places the insects, the tray, the
 * tools, the bottle and the hidden spot. Each handler is started only after everything passed to
 * it exists. Insects, bottle and spot may fall back to blank sprites, but the tray and both tools
 * are required.
 */
#include "Classes/layers/LouseTreatLayer.h"

#include "Classes/DesignSpace.h"
#include "Classes/layers/TreatTools.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/render/Render.h"

namespace {

// A picture, or an empty sprite standing in for it so that the treatment still runs.
eng::Sprite* pictureOrBlank(const char* file) {
    if (eng::Sprite* sprite = eng::Sprite::create(file)) {
        return sprite;
    }
    eng::logWarning("LouseTreatLayer: no picture %s", file);
    return eng::Sprite::create();
}

}  // namespace

LouseTreatLayer* LouseTreatLayer::create(ModelLayer* model) {
    return eng::createWith(new LouseTreatLayer(),
                           [&](LouseTreatLayer* layer) { return layer->init(model); });
}

bool LouseTreatLayer::init(ModelLayer* model) {
    if (!TreatLayer::init() || model == nullptr) {
        return false;
    }
    m_pModelLayer = model;
    createTool();
    return true;
}

void LouseTreatLayer::createTool() {
    const eng::Rect insects = InjureManger::getInstance()->getBoneRect("insects");

    m_pLouse = pictureOrBlank("content/game/insects.png");
    m_pLouse->setPosition(eng::Vec2(insects.getMidX(), insects.getMidY()));
    m_pLouse->setName(kLouseName);
    addChild(m_pLouse);

    eng::Sprite* tray = TreatTools::createTray(this);
    m_pTweezers = kids::KDTargetRectSprite::create("content/game/tweezers_d.png");
    m_pIodineTweezer = IdoineTweezer::create("content/game/tweezers_2_d.png");
    // Neither tool is kept unless both and the tray are there. init still succeeds, with the
    // insects already on screen but no handler started.
    if (tray == nullptr || m_pTweezers == nullptr || m_pIodineTweezer == nullptr) {
        eng::logWarning("LouseTreatLayer: the tray or a tool picture is missing");
        m_pTweezers = nullptr;
        m_pIodineTweezer = nullptr;
        return;
    }
    // The target is the fixed bone rectangle, not the insect sprite, so it stays the same whatever
    // happens to the picture.
    m_pTweezers->addTargetRect(insects);
    m_pTweezers->setTouchable(true);
    m_pTweezers->setStartLocation(eng::Vec2(80, 200));
    // The same point as the start location, so the tweezers begin where their start is recorded.
    m_pTweezers->setPosition(eng::Vec2(80, 200));
    m_pTweezers->setMovingTexture("content/game/tweezers_u.png");
    m_pTweezers->setCollisionRect(CFRect(10, 200, 20, 20));
    m_pTweezers->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeNone);

    m_pBottle = pictureOrBlank("content/game/bottle_off.png");
    m_pBottle->setPosition(CFVec2InDesignFrame(480, 120));
    addChild(m_pBottle, 99);

    m_pSpot = pictureOrBlank("content/game/dazhen.png");
    // Placed exactly over the insects and hidden for now; both handlers receive it.
    m_pSpot->setPosition(m_pLouse->getPosition());
    addChild(m_pSpot);
    m_pSpot->setVisible(false);

    m_tweezerHandler.init(this, m_pTweezers, m_pLouse, m_pSpot, m_pBottle, m_pModelLayer);
    tray->addChild(m_pTweezers);

    m_pIodineTweezer->setMovingTexture("content/game/tweezers_u.png");
    m_pIodineTweezer->setCollisionRect(eng::Rect(10, 236, 30, 30));
    TreatTools::placeOnTray(m_pIodineTweezer, eng::Vec2(80, 440));
    m_pIodineTweezer->addTargetRect(insects);
    // The swab has two targets, the sore area and the bottle, where the tweezers have just the
    // one.
    m_pIodineTweezer->addTargetRect(m_pBottle);

    m_iodineHandler.init(m_pSpot, m_pBottle, m_pIodineTweezer, this);
    // The higher z-order draws the swab above the tweezers where they overlap on the tray.
    tray->addChild(m_pIodineTweezer, 10);
}
