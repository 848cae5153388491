/*
 * Builds a small examination stage for tests and plays touches on it. buildStage makes a new scene
 * with a pet, three tools with their viewers, and one handler for each tool, whose found callback
 * raises a counter. A drag is measured on the tool's collision rectangle but carried out by a
 * finger whose last place is kept in m_finger, so pressAndDragTo has to come before moveBy or
 * lift. Game events gather in m_vEvents through the observer added in SetUp, while sounds are read
 * back from audio. KDActionManager and InjureManger are singletons that outlast a test, so both
 * are cleared around it.
 */
#include "tests/game/instruments/InstrumentFixture.h"

#include <algorithm>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDActionManager.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/Magnify.h"
#include "Classes/views/Xray.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

using kids::KDActionManager;
using kids::KDTargetRectSprite;

namespace instrumenttest {

void InstrumentTest::SetUp() {
    ShellTest::SetUp();
    // The manager is shared by the whole process, so tools registered by an earlier test would
    // otherwise still be in it.
    KDActionManager::getInstance()->removeAllObjects();
    // The lambda captures this, so the id is kept for TearDown to remove the observer before the
    // fixture is destroyed.
    m_iObserver =
        GameEvents::addObserver([this](const std::string& name, const GameEvents::Fields& fields) {
            m_vEvents.push_back({name, fields});
        });
}

void InstrumentTest::TearDown() {
    // Removed first, so that events told while the rest is taken down no longer reach m_vEvents.
    GameEvents::removeObserver(m_iObserver);
    // The screenshot tool was made from *driver, so it goes before the base fixture is torn down.
    m_pShots.reset();
    KDActionManager::getInstance()->removeAllObjects();
    // The scene goes first, then the handlers it points at, as with the examination screen.
    eng::Director::getInstance()->reset();
    m_xrayHandler.reset();
    m_magnifyHandler.reset();
    m_thermometerHandler.reset();
    ShellTest::TearDown();
    // Body areas are read from the singleton by name; without the reset the next test could find
    // those of this test's pet.
    InjureManger::getInstance()->resetBoneRects();
}

void InstrumentTest::setAilment(int kind, int boneIndex) {
    InjureInfo* info = InjureInfo::create();
    info->m_iKind = kind;
    info->m_iBoneIndex = boneIndex;
    InjureManger::getInstance()->setInternalInjureInfo(info);
}

// May be called again within a test. It drops the old scene before replacing the handlers that
// scene points at, then builds in the order the parts depend on each other: ailment, pet, body
// areas, tools that aim at those areas, viewers that follow the tools.
void InstrumentTest::buildStage(ModelName model, int kind, int boneIndex, float frameWidth,
                                float frameHeight) {
    eng::Director::getInstance()->reset();
    KDActionManager::getInstance()->removeAllObjects();
    m_xrayHandler = std::make_unique<XrayHandler>();
    m_magnifyHandler = std::make_unique<MandifingGlassHandler>();
    m_thermometerHandler = std::make_unique<Thernineterhandler>();
    m_iXrayFound = m_iMagnifyFound = m_iThermometerFound = 0;
    // Cleared before the launch, so events told by the launch and by the building stay in the
    // list. Sound calls are treated differently: they are cleared at the very end.
    m_vEvents.clear();
    launch(frameWidth, frameHeight);
    setAilment(kind, boneIndex);

    eng::Scene* scene = eng::Scene::create();
    m_pStage = eng::Layer::create();
    scene->addChild(m_pStage);
    if (auto* bg = eng::Sprite::create("content/bg/bg_game.jpg")) {
        bg->setPosition(CFVec2FromBottomLeft(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
        m_pStage->addChild(bg, 0);
    }
    m_pPet = ModelLayer::create(model);
    ASSERT_NE(m_pPet, nullptr);
    m_pStage->addChild(m_pPet, 100);
    m_pPet->actionRandom();
    // Has to run before the tools are made: their target rectangles are fetched from InjureManger
    // below.
    m_pPet->initBonesRect();
    m_pPet->hideBone();

    m_pToolLayer = eng::Layer::create();
    m_pStage->addChild(m_pToolLayer, 199);
    m_pViewLayer = eng::Layer::create();
    m_pStage->addChild(m_pViewLayer, 199);
    InjureManger* injures = InjureManger::getInstance();

    // The x-ray plate above the top edge, its viewer and the skeleton pet.
    m_pXrayTool = KDTargetRectSprite::create("content/game/x_ray.png");
    ASSERT_NE(m_pXrayTool, nullptr);
    m_pXrayTool->setPosition(CFVec2InDesignFrame(480, 872));
    m_pXrayTool->setStartLocation(CFVec2InDesignFrame(480, 872));
    m_pXrayTool->setTouchable(true);
    m_pXrayTool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
    m_pXrayTool->setMovable(true);
    m_pXrayTool->setCollisionRect(eng::Rect(25, 25, 123, 93));
    m_pXrayTool->m_moveOutDirection = 3;
    // The height reaches 600 past the screen's, which leaves room for the plate's resting place
    // above the top edge.
    m_pXrayTool->setMovableRect(
        eng::Rect(0, DESIGN_OFFSET.height + 60, SCREEN_SIZE.width, SCREEN_SIZE.height + 600));
    m_pToolLayer->addChild(m_pXrayTool);
    // Each of the three bones is a target, whichever one is broken, so the plate can also be tried
    // on a sound bone.
    for (const char* bone : {"duangu1", "duangu2", "duangu3"}) {
        m_pXrayTool->addTargetRect(injures->getBoneRect(bone));
    }
    KDActionManager::getInstance()->addObject(m_pXrayTool);

    m_pXray = Xray::create();
    // A second model of the same pet, playing its x-ray animation inside the clipping node, so it
    // shows just where the stencil lets it through.
    m_pXrayPet = ModelLayer::create(model);
    m_pXrayPet->getArmature()->getAnimation()->play("x_ray", 10, 1);
    m_pXray->getClippingNode()->addChild(m_pXrayPet);
    m_pXray->getClippingNode()->setAlphaThreshold(0.9f);
    m_xrayHandler->init(m_pViewLayer, m_pXrayPet, m_pXrayTool);
    m_xrayHandler->m_foundCallback = [this]() { ++m_iXrayFound; };
    m_pViewLayer->addChild(m_pXray);
    m_pXrayMask = eng::Sprite::create("content/game/x_ray_mask.png");
    m_pXrayMask->setPosition(CFVec2InDesignFrame(480, 872));
    // The mask is set as the stencil and not added as a child, so nothing moves it along with the
    // plate; followInstruments does that.
    m_pXray->getClippingNode()->setStencil(m_pXrayMask);

    // The magnifying glass and its view.
    m_pMagnifierTool = KDTargetRectSprite::create("content/game/magnifying_glass.png");
    ASSERT_NE(m_pMagnifierTool, nullptr);
    m_pMagnifierTool->setMovingTexture("content/game/magnifying_glass.png");
    m_pMagnifierTool->setCollisionRect(eng::Rect(81, 112, 35, 35));
    m_pMagnifierTool->setStartLocation(CFVec2FromBottomLeft(112, 290));
    m_pMagnifierTool->setPosition(CFVec2FromBottomLeft(112, 290));
    // With the anchor on the lens, getPosition() gives the lens's own point, which is what paint
    // is handed every frame.
    m_pMagnifierTool->setAnchorPoint(Magnify::kLensAnchor);
    m_pMagnifierTool->m_moveOutDirection = 1;
    m_pMagnifierTool->setTouchable(true);
    m_pMagnifierTool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
    for (const char* area : {"kouchou", "insects", "rash"}) {
        m_pMagnifierTool->addTargetRect(injures->getBoneRect(area));
    }
    m_pToolLayer->addChild(m_pMagnifierTool);
    KDActionManager::getInstance()->addObject(m_pMagnifierTool);

    m_pMagnify = Magnify::create();
    auto* content = eng::Layer::create();
    content->ignoreAnchorPointForPosition(false);
    // The glass has its own pet and, further down, its own background, so that its view can be
    // drawn apart from the stage behind it.
    m_pMagnifyPet = ModelLayer::create(model);
    m_pMagnifyPet->getArmature()->getAnimation()->play("Standby");
    m_pMagnifyPet->hideBone();
    content->addChild(m_pMagnifyPet, 100);
    m_magnifyHandler->init(m_pViewLayer, m_pMagnifierTool, m_pMagnifyPet);
    m_magnifyHandler->m_foundCallback = [this]() { ++m_iMagnifyFound; };
    if (auto* bg = eng::Sprite::create("content/bg/bg_game.jpg")) {
        bg->setPosition(CFVec2FromBottomLeft(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
        content->addChild(bg, 0);
    }
    m_pMagnify->setContentNode(content);
    m_pToolLayer->addChild(m_pMagnify);

    // The thermometer in the view layer.
    m_pThermometerTool = KDTargetRectSprite::create("content/game/thermometer.png");
    ASSERT_NE(m_pThermometerTool, nullptr);
    m_pThermometerTool->setTouchable(true);
    m_pThermometerTool->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeBack);
    m_pThermometerTool->setPosition(CFVec2FromBottomLeft(86.5f, 433));
    m_pThermometerTool->setStartLocation(CFVec2FromBottomLeft(86.5f, 433));
    m_pThermometerTool->setCollisionRect(eng::Rect(239, 54, 30, 30));
    m_pThermometerTool->setMovableRect(
        eng::Rect(-200, 0, SCREEN_SIZE.width + 100, SCREEN_SIZE.height));
    m_pThermometerTool->addTargetRect(injures->getBoneRect("kouchou"));
    KDActionManager::getInstance()->addObject(m_pThermometerTool);
    m_pViewLayer->addChild(m_pThermometerTool);
    m_pThermometerTool->m_moveOutDirection = 1;
    m_thermometerHandler->init(m_pViewLayer, m_pThermometerTool);
    m_thermometerHandler->m_foundCallback = [this]() { ++m_iThermometerFound; };

    // The viewers follow their instruments every frame.
    m_pStage->schedule(
        [this](float) {
            // Uses the raw node members, so it may run just as long as this scene lives; resetting
            // the director ends both together.
            m_pXrayMask->setPosition(m_pXrayTool->getPosition());
            m_pMagnify->paint(m_pMagnifierTool->getPosition());
        },
        "followInstruments");

    eng::Director::getInstance()->replaceScene(scene);
    // One frame runs before the test touches anything. Sound calls made while building are then
    // dropped, so timesPlayed counts from the finished stage.
    driver->stepFrame();
    audio->clearCalls();
}

eng::Rect InstrumentTest::collisionWorld(KDTargetRectSprite* tool) {
    return tool->_getActionRectWorld();
}

// Clips the tool's box to the screen and takes the middle of what is left. On a screen 640 high, a
// box from y 500 to 700 becomes 500 to 640 and is grabbed at 570. Some part of the tool must be on
// screen, or the point falls outside it.
eng::Vec2 InstrumentTest::grabPoint(KDTargetRectSprite* tool) {
    const eng::Size& s = tool->getContentSize();
    const eng::Vec2 a = tool->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = tool->convertToWorldSpace(eng::Vec2(s.width, s.height));
    const float x0 = std::max(std::min(a.x, b.x), 0.0f);
    const float x1 = std::min(std::max(a.x, b.x), SCREEN_SIZE.width);
    const float y0 = std::max(std::min(a.y, b.y), 0.0f);
    const float y1 = std::min(std::max(a.y, b.y), SCREEN_SIZE.height);
    return eng::Vec2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
}

void InstrumentTest::pressAndDragTo(KDTargetRectSprite* tool, const eng::Vec2& target, int steps) {
    const eng::Rect c = collisionWorld(tool);
    // Measured before the press, while the tool is at rest. The finger travels the same distance
    // as the rectangle's centre should: from (200, 300) to a target at (500, 420) it moves by
    // (300, 120), wherever on the tool it took hold.
    const eng::Vec2 delta = target - eng::Vec2(c.getMidX(), c.getMidY());
    m_finger = grabPoint(tool);
    driver->touchDown(m_finger);
    driver->stepFrame();
    moveBy(delta, steps);
}

void InstrumentTest::moveBy(const eng::Vec2& delta, int steps) {
    const eng::Vec2 from = m_finger;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // Each step is reckoned from the starting point rather than added to the last one, so
        // rounding does not pile up and the final step, with t at 1, ends on from + delta.
        m_finger = from + delta * t;
        driver->touchMove(m_finger);
        driver->stepFrame();
    }
}

void InstrumentTest::lift() {
    driver->touchUp(m_finger);
    driver->stepFrame();
}

void InstrumentTest::dropOn(KDTargetRectSprite* tool, const eng::Vec2& target) {
    pressAndDragTo(tool, target);
    lift();
    driver->advance(0.3f);
}

// Reads what initBonesRect recorded, so the stage must have been built first.
eng::Vec2 InstrumentTest::areaCentre(const std::string& name) {
    const eng::Rect r = InjureManger::getInstance()->getBoneRect(name);
    return eng::Vec2(r.getMidX(), r.getMidY());
}

std::vector<SeenEvent> InstrumentTest::events(const std::string& name) const {
    std::vector<SeenEvent> out;
    for (const SeenEvent& e : m_vEvents) {
        if (e.name == name) {
            out.push_back(e);
        }
    }
    return out;
}

// Counts the entries of the present audio state by file name; it does not itself look at whether
// an entry loops.
int InstrumentTest::loopsPlaying(const std::string& file) const {
    int n = 0;
    for (const auto& entry : audio->getState().effects) {
        if (entry.second.file == file) {
            ++n;
        }
    }
    return n;
}

int InstrumentTest::timesPlayed(const std::string& file) const {
    const std::vector<std::string> played = audio->getPlayedEffects();
    return static_cast<int>(std::count(played.begin(), played.end(), file));
}

std::string InstrumentTest::shoot(const std::string& name) {
    // Made at the first shot and kept for the later ones; keepShot relies on it being there after
    // this call.
    if (!m_pShots) {
        m_pShots =
            std::make_unique<shelltest::ScreenshotTool>(*driver, KV_INSTRUMENTS_SCREENSHOT_DIR);
    }
    return m_pShots->shoot(name) ? m_pShots->folder() + "/" + name + ".png" : "";
}

}  // namespace instrumenttest
