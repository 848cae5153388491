#include "Classes/layers/GameLayer.h"

#include <algorithm>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/KDActionManager.h"
#include "Classes/base/CoverLayer.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/layers/LeaveVisit.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/layers/TreatFactory.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureBuilder.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/DoctorTipLayer.h"
#include "Classes/views/InjureSprite.h"
#include "Classes/views/Magnify.h"
#include "Classes/views/Xray.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

const char* const GameLayer::kBackDialogName = LeaveVisit::kDialogName;
const char* const GameLayer::kBackMessage = LeaveVisit::kMessage;
const char* const GameLayer::kMusic = "bg/peaceful-valley.m4a";
const char* const GameLayer::kInstrumentsLine = "Find out what's wrong! Try the x-ray.";
const char* const GameLayer::kRibbonsName = "ribbons";

// Shared by all game screens: assigning another function changes where a cured pet goes, and
// gotoDressLayer skips an empty one.
std::function<void(ModelName)> GameLayer::s_fOpenDressLayer = &GameLayer::openDressLayer;

void GameLayer::openDressLayer(ModelName model) {
    DressLayer* dress = DressLayer::create("config/dressup.json", model);
    if (dress == nullptr) {
        return;  // its layout's or its pet's loader has said why; the visit stays here
    }
    eng::Director::getInstance()->replaceScene(dress->createScene());
}

namespace {

// A place no tool can be dragged to: targets there keep their index but are never hit.
const eng::Rect kUnreachableTarget(-1.0e9f, -1.0e9f, 0.0f, 0.0f);

}  // namespace

GameLayer::~GameLayer() {
    // The shelf keeps its tools alive; this screen's instruments go with it.
    auto* shelf = kids::KDActionManager::getInstance();
    // The instruments are made only after the outer cure, so a visit that ends earlier has none to
    // take off the shelf.
    for (kids::KDTargetRectSprite* tool : {m_pXrayTool, m_pMagnifierTool, m_pThermometerTool}) {
        if (tool != nullptr) {
            shelf->removeObject(tool);
        }
    }
    // The children go first, so the purge finds their pictures and animations unused.
    removeAllChildrenWithCleanup(true);
    eng::Director::getInstance()->purgeCachedData();
}

bool GameLayer::init() {
    if (!LayerBase::init()) {
        return false;
    }
    if (eng::Sprite* bg = eng::Sprite::create("content/bg/bg_game.jpg")) {
        addChild(bg, kZBackground);
        coverScreen(bg);  // and again after a resize
    }                     // else the file reader has said which picture and what is wrong
    return true;
}

eng::Scene* GameLayer::createScene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(this);
    return scene;
}

eng::Vec2 GameLayer::trayOutPosition() {
    return CFVec2FromBottomLeft(2 * DESIGN_OFFSET.width + 728 + 300, -63);
}

namespace {
// The tray's anchor lies this far right of its left edge (the layout's anchor of 0.18 on a
// picture 400 wide).
constexpr float kTrayAnchorX = 72.0f;
// At least this much of the tray shows at the right edge: its rim and a column as wide as
// the tools, so on a screen no wider than the design frame none of them is cut by the edge.
constexpr float kTrayShown = 200.0f;
}  // namespace

eng::Vec2 GameLayer::trayInPosition() {
    const float x =
        std::min(DESIGN_OFFSET.width + 728 + 138, SCREEN_SIZE.width - kTrayShown + kTrayAnchorX);
    return CFVec2FromBottomLeft(x, -63);
}

void GameLayer::buildModelByIndex(ModelName model) {
    m_eModelName = model;
    confgStudioByModelIndex();
    createExternalInjury();

    m_pModelLayer = ModelLayer::create(model);
    if (m_pModelLayer != nullptr) {
        addChild(m_pModelLayer, kZModel);
        m_pModelLayer->actionRandom();
        // Measured while every body area is still displayed.
        m_pModelLayer->initBonesRect();
        m_pModelLayer->hideBone();
        m_pModelLayer->enableTapReaction();
    }
    // Without a pet (its file logged) the visit stops at the search; back still leaves.

    DoctorTipLayer* tip = DoctorTipLayer::create(model);
    tip->m_fCloseCallback = [this](CoverLayer* cover) { doctorTipLayerCloseCallback(cover); };
    tip->showTip(TIP_HURT, model);
    addChild(tip, kZTip);
}

void GameLayer::confgStudioByModelIndex() {
    const char* layoutFile = "config/game.json";
    m_pUIRoot = eng::GUIReader::getInstance()->widgetFromJsonFile(layoutFile);
    // Without the layout its reader has said what is wrong, and what it would have held is
    // not missing once more.
    const bool loaded = m_pUIRoot != nullptr;
    if (!loaded) {
        // The tools still need a tray to sit on, and the visit goes on without the layout.
        m_pUIRoot = eng::ui::Widget::create();
    }
    addChild(m_pUIRoot, kZLayout);
    m_pSurgicalTray = eng::ui::Helper::seekWidgetByName(m_pUIRoot, "surgicaltray");
    if (m_pSurgicalTray == nullptr) {
        if (loaded) {
            eng::logWarning("GameLayer::confgStudioByModelIndex: %s has no widget surgicaltray",
                            layoutFile);
        }
        m_pSurgicalTray = eng::ui::Widget::create();
        m_pUIRoot->addChild(m_pSurgicalTray);
    }
    m_pSurgicalTray->setPosition(trayOutPosition());

    auto* back = eng::ui::Helper::seekWidgetByName<eng::ui::Button>(m_pUIRoot, "public_btn_back");
    if (back == nullptr) {
        if (loaded) {
            eng::logWarning("GameLayer::confgStudioByModelIndex: %s has no button public_btn_back",
                            layoutFile);
        }
        return;
    }
    bindTap(back, [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
        if (type == eng::ui::Widget::TouchEventType::ENDED) {
            setButtonFuncDisableAutoEnable(dynamic_cast<eng::ui::Button*>(sender));
            onKeyReleased();
        }
    });
}

void GameLayer::createExternalInjury() {
    m_pInjureLayer = eng::Layer::create();
    addChild(m_pInjureLayer, kZInjure);
    for (const eng::RefPtr<InjureInfo>& info : InjureBuilder::getFirstStepSymtoms()) {
        InjureSprite* sprite = InjureSprite::create(info.get());
        m_vInjureSprites.emplace_back(sprite);
        sprite->setTag(info->m_iKind);
        m_pInjureLayer->addChild(sprite, zorder::kPet);
    }
    InjureManger::getInstance()->setInternalInjureInfo(
        InjureBuilder::getSecondStepSymtom(m_eModelName));
}

// The pointers are borrowed from m_vInjureSprites and must not be used beyond the life of this
// layer.
std::vector<InjureSprite*> GameLayer::injureSprites() const {
    std::vector<InjureSprite*> sprites;
    for (const eng::RefPtr<InjureSprite>& sprite : m_vInjureSprites) {
        sprites.push_back(sprite.get());
    }
    return sprites;
}

void GameLayer::doctorTipLayerCloseCallback(CoverLayer* cover) {
    auto* tip = dynamic_cast<DoctorTipLayer*>(cover);
    if (tip == nullptr) {
        return;
    }
    switch (tip->m_eTipType) {
        case TIP_HURT:
            createExternalInjuryTools();
            break;
        case TIP_OUTER_CURED:
            createInternalInjureyCheckTools();
            break;
        case TIP_INVESTIGATE: {
            kids::KDActionManager::getInstance()->moveAllTOolOutScreen();
            // The treatment screen is in sight now: what to do there, in a few words.
            InjureInfo* ailment = InjureManger::getInstance()->getInternalInjureInfo();
            if (m_pTreatLayer != nullptr && ailment != nullptr) {
                DoctorTipLayer::speakLine(TreatFactory::whatToDo(ailment->m_iKind), m_eModelName);
            }
            break;
        }
        default:
            break;
    }
}

void GameLayer::createExternalInjuryTools() {
    const std::vector<InjureSprite*> sprites = injureSprites();
    std::vector<eng::Node*> targets(sprites.begin(), sprites.end());

    // The tools stand in one column inside the tray's panel, the lowest clear of the
    // screen's bottom edge (the tray itself reaches below it), the band-aid clear of the rim.
    if (auto* tweezers = kids::KDTargetRectSprite::create("content/game/tweezers_d.png")) {
        tweezers->addTargetRect(m_pInjureLayer->getChildByTag(INJURE_GLASS));
        tweezers->setTouchable(true);
        tweezers->setStartLocation(eng::Vec2(120, 205));
        tweezers->setPosition(eng::Vec2(120, 205));
        tweezers->setMovingTexture("content/game/tweezers_u.png");
        tweezers->setCollisionRect(CFRect(10, 200, 20, 20));
        tweezers->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
        m_tweezerHandler.init(m_pInjureLayer, sprites, tweezers);
        m_pSurgicalTray->addChild(tweezers, 10);
    }

    m_pSurgicalTray->runAction(eng::MoveTo::create(0.5f, trayInPosition()));
    m_bTrayIn = true;

    if (auto* iodine = kids::KDTargetRectSprite::create("content/game/tweezers_2_d.png")) {
        iodine->addTargetRects(targets);
        iodine->setCollisionRect(CFRect(20, 26, 30, 50));
        iodine->setTouchable(true);
        iodine->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
        iodine->setPosition(eng::Vec2(120, 470));
        iodine->setStartLocation(eng::Vec2(120, 470));
        m_iodineHandler.init(m_pInjureLayer, sprites, iodine);
        m_pSurgicalTray->addChild(iodine, 10);
    }

    if (auto* bandaid = kids::KDTargetRectSprite::create("content/game/bandaid_d.png")) {
        bandaid->setMovingTexture("content/game/bandaid_active.png");
        bandaid->addTargetRects(targets);
        bandaid->setCollisionRect(CFRect(52, 9, 10, 10));
        bandaid->setTouchable(true);
        bandaid->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
        bandaid->setPosition(eng::Vec2(120, 640));
        bandaid->setStartLocation(eng::Vec2(120, 640));
        m_bandageHandler.init(m_pInjureLayer, sprites, bandaid);
        m_bandageHandler.m_completeCallback = [this] { didExternalInjureCure(); };
        m_pSurgicalTray->addChild(bandaid);
    }
}

eng::Vec2 GameLayer::ribbonsPosition() {
    // Just above the visible top, across the middle, whatever the screen's shape.
    return eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height + 60);
}

eng::Vec2 GameLayer::magnifierStart() {
    // Beside the pet at the screen's left edge, at the pet's height whatever the shape.
    return CFVec2FromBottomLeft(112, 290 + DESIGN_OFFSET.height);
}

eng::Vec2 GameLayer::thermometerStart() {
    return CFVec2FromBottomLeft(86.5f, 433 + DESIGN_OFFSET.height);
}

void GameLayer::fitMagnifyContent() {
    if (m_pMagnifyContent == nullptr) {
        return;
    }
    m_pMagnifyContent->setContentSize(SCREEN_SIZE);
    if (m_pMagnifyBackground == nullptr) {
        m_pMagnifyBackground = eng::Sprite::create("content/bg/bg_game.jpg");
        if (m_pMagnifyBackground != nullptr) {
            m_pMagnifyContent->addChild(m_pMagnifyBackground, 0);
        }
    }
    scaleToCover(m_pMagnifyBackground);  // as the screen's own background
    // The outer injuries as they look now, drawn once over the magnified pet (again at a new
    // size, where the screen has moved them).
    if (m_pMagnifySnapshot != nullptr) {
        m_pMagnifySnapshot->removeFromParent();
        m_pMagnifySnapshot = nullptr;
    }
    eng::RenderTexture* snapshot = eng::RenderTexture::create(static_cast<int>(SCREEN_SIZE.width),
                                                              static_cast<int>(SCREEN_SIZE.height));
    if (snapshot != nullptr && m_pInjureLayer != nullptr) {
        snapshot->beginWithClear(0, 0, 0, 0);
        snapshot->drawNode(m_pInjureLayer);
        snapshot->end();
        snapshot->setPosition(eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
        m_pMagnifyContent->addChild(snapshot, zorder::kPet);
        m_pMagnifySnapshot = snapshot;
    }
}

void GameLayer::relayout(const ScreenChange& change) {
    // Instruments parked off screen by the one in use stay parked, a screen's width or
    // height away from their new start.
    auto* shelf = kids::KDActionManager::getInstance();
    std::vector<kids::KDTargetRectSprite*> parked;
    for (kids::KDTargetRectSprite* tool : {m_pXrayTool, m_pMagnifierTool, m_pThermometerTool}) {
        if (tool != nullptr && !tool->isGoingBack() &&
            tool->getState() != kids::KDSpriteStateMoving &&
            tool->getPosition().distance(tool->getStartLocation()) > 1.0f &&
            tool->getPosition().distance(
                kids::KDActionManager::moveOutPoint(tool, change.oldScreen)) < 1.0f) {
            parked.push_back(tool);
        }
    }
    LayerBase::relayout(change);
    if (m_pSurgicalTray != nullptr) {
        // Placed from the right edge in code, not by the layout: placed again (a slide-in
        // under way simply ends where it would have).
        m_pSurgicalTray->stopAllActions();
        m_pSurgicalTray->setPosition(m_bTrayIn ? trayInPosition() : trayOutPosition());
    }
    // The instruments kept to the left edge; the rest moved with the frame by default.
    if (m_pMagnifierTool != nullptr) {
        m_pMagnifierTool->moveStartLocation(magnifierStart());
    }
    if (m_pThermometerTool != nullptr) {
        m_pThermometerTool->moveStartLocation(thermometerStart());
    }
    for (kids::KDTargetRectSprite* tool : parked) {
        tool->setPosition(shelf->getMoveOutPoint(tool));
    }
    if (eng::Node* ribbons = getChildByName(kRibbonsName)) {
        ribbons->setPosition(ribbonsPosition());
    }
    fitMagnifyContent();
}

void GameLayer::didExternalInjureCure() {
    if (m_bOuterCured) {
        return;
    }
    m_bOuterCured = true;
    // The slide-in may still run when the child is quick; the tray jumps out either way.
    m_pSurgicalTray->stopAllActions();
    m_pSurgicalTray->setPosition(trayOutPosition());
    m_bTrayIn = false;
    // Only the tools go: the tray's own picture stays.
    std::vector<eng::Node*> tools;
    for (eng::Node* child : m_pSurgicalTray->getChildren()) {
        if (dynamic_cast<kids::KDTargetRectSprite*>(child) != nullptr) {
            tools.push_back(child);
        }
    }
    for (eng::Node* tool : tools) {
        tool->removeFromParentAndCleanup(true);
    }
    createInternalInjureyCheckTools();
    DoctorTipLayer::speakLine(kInstrumentsLine, m_eModelName);
}

void GameLayer::addBodyAreaTarget(kids::KDTargetRectSprite* tool, const std::string& area) {
    InjureManger* manager = InjureManger::getInstance();
    if (manager->hasBoneRect(area)) {
        tool->addTargetRect(manager->getBoneRect(area));
        return;
    }
    // Without a pet at all its loader has said why, once.
    if (m_pModelLayer != nullptr && m_missingAreas.insert(area).second) {
        eng::logWarning(
            "GameLayer: the pet has no rectangle for body area %s; nothing can be found there",
            area.c_str());
    }
    tool->addTargetRect(kUnreachableTarget);
}

kids::KDTargetRectSprite* GameLayer::makeInstrument(const char* picture, const eng::Vec2& start,
                                                    const eng::Rect& collision, int moveOut) {
    auto* tool = kids::KDTargetRectSprite::create(picture);
    if (tool == nullptr) {
        return nullptr;
    }
    tool->setPosition(start);
    tool->setStartLocation(start);
    tool->setTouchable(true);
    tool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
    tool->setCollisionRect(collision);
    // Which way it leaves the screen while another instrument is in use.
    tool->m_moveOutDirection = moveOut;
    return tool;
}

void GameLayer::createInternalInjureyCheckTools() {
    if (m_pToolLayer != nullptr) {
        return;  // once per visit
    }
    m_pToolLayer = eng::Layer::create();
    addChild(m_pToolLayer, kZTools);
    m_pViewLayer = eng::Layer::create();
    addChild(m_pViewLayer, kZTools);
    createXray();
    scheduleUpdate();
    createMagnifier();
    createThermometer();
}

void GameLayer::createXray() {
    const eng::Vec2 start = CFVec2InDesignFrame(480, 872);
    m_pXrayTool = makeInstrument("content/game/x_ray.png", start, CFRect(25, 25, 123, 93), 3);
    if (m_pXrayTool == nullptr) {
        return;
    }
    m_pXrayTool->setMovable(true);
    // Up to the screen's top and beyond it, never below the table's edge.
    m_pXrayTool->setMovableArea([] {
        return eng::Rect(0, DESIGN_OFFSET.height + 60, SCREEN_SIZE.width, SCREEN_SIZE.height + 600);
    });
    m_pToolLayer->addChild(m_pXrayTool);
    for (const char* bone : InjureManger::kBoneAreas) {
        addBodyAreaTarget(m_pXrayTool, bone);
    }
    kids::KDActionManager::getInstance()->addObject(m_pXrayTool);

    Xray* viewer = Xray::create();
    m_pXrayModel = ModelLayer::create(m_eModelName);
    if (m_pXrayModel != nullptr && viewer != nullptr) {
        m_pXrayModel->getArmature()->getAnimation()->play("x_ray", 10, 1);
        viewer->getClippingNode()->addChild(m_pXrayModel);
    }
    m_xrayHandler.init(m_pViewLayer, m_pXrayModel, m_pXrayTool);
    m_xrayHandler.m_foundCallback = [this] { externalInjuredidFound(); };
    m_pXrayMask = eng::Sprite::create("content/game/x_ray_mask.png");
    if (viewer != nullptr) {
        viewer->getClippingNode()->setAlphaThreshold(0.9f);
        m_pViewLayer->addChild(viewer);
        if (m_pXrayMask != nullptr) {
            m_pXrayMask->setPosition(start);
            viewer->getClippingNode()->setStencil(m_pXrayMask);
        }
    }
}

void GameLayer::createMagnifier() {
    const char* picture = "content/game/magnifying_glass.png";
    m_pMagnifierTool = makeInstrument(picture, magnifierStart(), CFRect(81, 112, 35, 35), 1);
    if (m_pMagnifierTool == nullptr) {
        return;
    }
    m_pMagnifierTool->setMovingTexture(picture);
    m_pMagnifierTool->setAnchorPoint(Magnify::kLensAnchor);
    for (const char* area : {"kouchou", "insects", "rash"}) {
        addBodyAreaTarget(m_pMagnifierTool, area);
    }
    m_pToolLayer->addChild(m_pMagnifierTool);
    kids::KDActionManager::getInstance()->addObject(m_pMagnifierTool);

    m_pMagnify = Magnify::create();
    eng::Layer* content = eng::Layer::create();
    content->ignoreAnchorPointForPosition(false);
    m_pMagnifyContent = content;
    m_pMagnifyModel = ModelLayer::create(m_eModelName);
    if (m_pMagnifyModel != nullptr) {
        m_pMagnifyModel->getArmature()->getAnimation()->play("Standby", -1, -1);
        m_pMagnifyModel->hideBone();
        content->addChild(m_pMagnifyModel, zorder::kPet);
    }
    m_magnifyHandler.init(m_pViewLayer, m_pMagnifierTool, m_pMagnifyModel);
    m_magnifyHandler.m_foundCallback = [this] { externalInjuredidFound(); };
    fitMagnifyContent();
    if (m_pMagnify != nullptr) {
        m_pMagnify->setContentNode(content);
        m_pToolLayer->addChild(m_pMagnify);
    } else {
        eng::logWarning("GameLayer: no magnifier view; the glass still finds what it finds");
    }
}

void GameLayer::createThermometer() {
    m_pThermometerTool = makeInstrument("content/game/thermometer.png", thermometerStart(),
                                        CFRect(239, 54, 30, 30), 1);
    if (m_pThermometerTool == nullptr) {
        return;
    }
    m_pThermometerTool->setMovableArea(
        [] { return eng::Rect(-200, 0, SCREEN_SIZE.width + 100, SCREEN_SIZE.height); });
    addBodyAreaTarget(m_pThermometerTool, "kouchou");
    kids::KDActionManager::getInstance()->addObject(m_pThermometerTool);
    m_pViewLayer->addChild(m_pThermometerTool);
    m_thermometerHandler.init(m_pViewLayer, m_pThermometerTool);
    m_thermometerHandler.m_foundCallback = [this] { externalInjuredidFound(); };
}

void GameLayer::update(float /*dt*/) {
    if (m_pXrayTool != nullptr && m_pXrayMask != nullptr) {
        // Copied every frame, so the mask follows however the tool is moved, by a finger, on its
        // way back or off the screen.
        m_pXrayMask->setPosition(m_pXrayTool->getPosition());
    }
    if (m_pMagnify != nullptr && m_pMagnifierTool != nullptr) {
        m_pMagnify->paint(m_pMagnifierTool->getPosition());
    }
}

void GameLayer::externalInjuredidFound() {
    // All three instruments report here, and a second find must not open another tip or treatment.
    if (m_bAilmentFound) {
        return;  // one ailment, one treatment
    }
    m_bAilmentFound = true;
    DoctorTipLayer* tip = DoctorTipLayer::create(m_eModelName);
    tip->m_fCloseCallback = [this](CoverLayer* cover) { doctorTipLayerCloseCallback(cover); };
    tip->showTip(TIP_INVESTIGATE, m_eModelName);
    addChild(tip, kZTip);

    InjureInfo* ailment = InjureManger::getInstance()->getInternalInjureInfo();
    const int kind = ailment != nullptr ? ailment->m_iKind : -1;
    // A treatment works on the pet; without one (its animation could not load) none opens.
    m_pTreatLayer = m_pModelLayer != nullptr ? TreatFactory::create(kind, m_pModelLayer) : nullptr;
    if (m_pTreatLayer == nullptr) {
        eng::log(
            "GameLayer::externalInjuredidFound: no treatment for ailment kind %d; the visit "
            "stays here",
            kind);
        return;
    }
    // Ten above the pet, so the treatment's tools are drawn over it.
    const int z = m_pModelLayer != nullptr ? m_pModelLayer->getLocalZOrder() + 10 : kZTreat;
    addChild(m_pTreatLayer, z);
    // Connected only after the treatment has been built and added, so a cure reported during its
    // creation would go unheard.
    m_pTreatLayer->m_cureCallback = [this] { didCureFinish(); };
    GameEvents::emit("treatment_started", {{"kind", kind}});
}

void GameLayer::didCureFinish() {
    if (m_bCured) {
        return;
    }
    m_bCured = true;
    if (auto* ribbons = eng::ParticleSystemQuad::create("content/ribbon/ribbon_fall.plist")) {
        ribbons->setAutoRemoveOnFinish(true);
        ribbons->setName(kRibbonsName);
        ribbons->setPosition(ribbonsPosition());
        addChild(ribbons, kZRibbon);
    } else {
        eng::logWarning("GameLayer::didCureFinish: no ribbons content/ribbon/ribbon_fall.plist");
    }
    KDAudioPlayer::getInstance()->playEffect("ui/the stars flash.mp3");
    DoctorTipLayer::speakLine(DoctorTipLayer::getTipFormat(TIP_HEALED), m_eModelName);
    eng::Action* handOver =
        eng::Sequence::create(eng::DelayTime::create(kDressDelay),
                              eng::CallFunc::create([this] { gotoDressLayer(); }), nullptr);
    handOver->setTag(kTagGotoDress);
    runAction(handOver);
}

void GameLayer::gotoDressLayer() {
    if (s_fOpenDressLayer) {
        s_fOpenDressLayer(m_eModelName);
    }
}

bool GameLayer::onKeyReleased() {
    eng::log("%s,%s", "GameLayer.cpp", "onKeyReleased");
    return LeaveVisit::ask(this, zorder::kTip);
}

void GameLayer::onPositiveClicked(eng::Node* dialog) {
    // An answer to any other dialog neither stops the hand-over nor ends the visit.
    if (!LeaveVisit::isQuestion(dialog)) {
        return;
    }
    // Leaving: the cure's hand-over must not overtake the way back.
    stopActionByTag(kTagGotoDress);
    LeaveVisit::leave();
}

void GameLayer::onNegativeClicked(eng::Node* /*dialog*/) {}

void GameLayer::onEnter() {
    LayerBase::onEnter();
    KDAudioPlayer::getInstance()->playBackGroundMusic(kMusic);
}
