/*
 * Plays a pet's visit through simulated taps and drags, and records what the game reports on the
 * way. Setup installs the hooks and the event observer, then launches the game; startVisit walks
 * to the examination with a chosen ailment, and the lookups find its nodes afresh on each call. A
 * gesture starts in holdToolOver, may go on in wiggle and ends in lift, all three sharing m_finger
 * as the last touch position. treatOuterInjuries chains such gestures and needs the tip closed
 * first.
 */
#include "tests/support/VisitFixture.h"

#include <random>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDActionManager.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/views/InjureSprite.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace visittest {

// Repeats the ailment draw for seeds 1 to 99999 and returns the first that fits. Dogs get kinds 2
// to 6 (r % 5 + 2), other models 2 to 5 (r & 3, plus 2): a first draw of 13 means kind 5 for a dog
// and 3 for the others.
int seedFor(ModelName model, int kind) {
    for (int s = 1; s < 100000; ++s) {
        std::mt19937 gen(static_cast<uint32_t>(s));
        const uint32_t r = gen();
        const int drawn =
            isDogModel(model) ? static_cast<int>(r % 5) + 2 : static_cast<int>(r & 3u) + 2;
        if (drawn == kind) {
            return s;
        }
    }
    // Reached for a kind the model can't draw, such as 6 for a model that is not a dog.
    return -1;
}

void VisitTest::SetUp() {
    ShellTest::SetUp();
    // The hooks are static, so they are set after the base setup and before the launch, and are in
    // place for whatever the game does first.
    SelectLayer::s_fOpenExamination = &SelectLayer::openExamination;
    GameLayer::s_fOpenDressLayer = [this](ModelName model) { dressCalls.push_back(model); };
    m_observer =
        GameEvents::addObserver([this](const std::string& event, const GameEvents::Fields& fields) {
            m_told.push_back({event, fields});
        });
    launch(1136, 640);
}

void VisitTest::TearDown() {
    // The observer captures this fixture, so it goes first: the game's teardown then adds nothing
    // to m_told.
    GameEvents::removeObserver(m_observer);
    ShellTest::TearDown();
    // Replaces the lambda that holds this fixture's pointer, which would dangle in the next test.
    GameLayer::s_fOpenDressLayer = [](ModelName model) {
        eng::log("GameLayer::gotoDressLayer: model %d", static_cast<int>(model));
    };
    // The action manager is a singleton and outlives the test, so its objects are dropped here.
    kids::KDActionManager::getInstance()->removeAllObjects();
}

GameLayer* VisitTest::startVisit(ModelName model, int kind) {
    HomeLayer* home = find<HomeLayer>();
    if (home == nullptr || home->getPlayItem() == nullptr) {
        // ADD_FAILURE with a return stands in for ASSERT, which can't be used in a function that
        // returns a value.
        ADD_FAILURE() << "no home screen";
        return nullptr;
    }
    driver->tap(shelltest::worldCentre(home->getPlayItem()));
    driver->advance(0.6f);
    SelectLayer* select = find<SelectLayer>();
    if (select == nullptr) {
        ADD_FAILURE() << "no pet selection";
        return nullptr;
    }
    const int index = static_cast<int>(model);
    // Models 0 and 1 are tapped without scrolling; from 2 up, one swipe of 600 units to the left
    // comes first.
    if (index >= 2) {
        eng::Vec2 mid = shelltest::worldCentre(select->getPageView());
        driver->drag(mid + eng::Vec2(300, 0), mid - eng::Vec2(300, 0), 10);
        driver->advance(0.5f);
    }
    const int seed = seedFor(model, kind);
    if (seed < 0) {
        ADD_FAILURE() << "no seed for kind " << kind;
        return nullptr;
    }
    // Seeded last, right before the tap: a random draw made during the navigation would use up the
    // first number, the one seedFor chose the seed by.
    eng::Random::seed(static_cast<uint32_t>(seed));
    driver->tap(shelltest::worldCentre(select->getPetButton(index)));
    return game();
}

GameLayer* VisitTest::game() const {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        return nullptr;
    }
    // Looks at the scene's direct children only, so the result is null while another screen is
    // running.
    for (eng::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<GameLayer*>(child)) {
            return layer;
        }
    }
    return nullptr;
}

DoctorTipLayer* VisitTest::tip() const {
    GameLayer* g = game();
    if (g == nullptr) {
        return nullptr;
    }
    for (eng::Node* child : g->getChildren()) {
        if (auto* t = dynamic_cast<DoctorTipLayer*>(child)) {
            return t;
        }
    }
    return nullptr;
}

void VisitTest::closeTip() {
    DoctorTipLayer* t = tip();
    ASSERT_NE(t, nullptr);
    // Steps frame by frame until the tip can close and no longer ignores taps; the cap of 600
    // frames turns an endless wait into a failed test.
    for (int i = 0; i < 600 && (!t->canClose() || t->isTapGuarded()); ++i) {
        driver->stepFrame();
    }
    ASSERT_TRUE(t->canClose());
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    EXPECT_EQ(tip(), nullptr);
}

eng::Vec2 VisitTest::centre(const eng::Rect& rect) {
    return eng::Vec2(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
}

InjureSprite* VisitTest::injure(int kind) const {
    GameLayer* g = game();
    // The kind doubles as the child's tag. A missing child or one of another type gives null.
    return g != nullptr && g->getInjureLayer() != nullptr
               ? dynamic_cast<InjureSprite*>(g->getInjureLayer()->getChildByTag(kind))
               : nullptr;
}

kids::KDTargetRectSprite* VisitTest::trayTool(const std::string& picture) const {
    GameLayer* g = game();
    if (g == nullptr || g->getSurgicalTray() == nullptr) {
        return nullptr;
    }
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(picture);
    for (eng::Node* child : g->getSurgicalTray()->getChildren()) {
        auto* tool = dynamic_cast<kids::KDTargetRectSprite*>(child);
        // Compares texture pointers, which works because the cache hands out one shared texture
        // per picture.
        if (tool != nullptr && tool->getTexture() == texture) {
            return tool;
        }
    }
    return nullptr;
}

void VisitTest::holdToolOver(kids::KDTargetRectSprite* tool, const eng::Vec2& target, int steps,
                             Path path) {
    ASSERT_NE(tool, nullptr);
    const eng::Vec2 start = shelltest::worldCentre(tool);
    // The finger holds the tool's centre, but the action rectangle must reach the target, so the
    // finger moves by the distance between those two. With the tool at (100, 50), its rectangle's
    // middle at (80, 90) and the target at (500, 300), the finger ends at (520, 260).
    const eng::Vec2 end = start + (target - centre(tool->_getActionRectWorld()));
    std::vector<eng::Vec2> legs;
    if (path == Path::AcrossThenDown) {
        legs.push_back(eng::Vec2(end.x, start.y));
    } else if (path == Path::DownThenAcross) {
        legs.push_back(eng::Vec2(start.x, end.y));
    }
    legs.push_back(end);
    driver->touchDown(start);
    driver->stepFrame();
    m_finger = start;
    for (const eng::Vec2& leg : legs) {
        const eng::Vec2 from = m_finger;
        for (int i = 1; i <= steps; ++i) {
            // Interpolates from the leg's start, so the last step, i == steps, lands on the corner
            // or the end. Each move gets its own frame.
            m_finger = from + (leg - from) * (static_cast<float>(i) / static_cast<float>(steps));
            driver->touchMove(m_finger);
            driver->stepFrame();
        }
    }
}

void VisitTest::wiggle(int moves) {
    for (int i = 0; i < moves; ++i) {
        // Steps right on even moves and left on odd ones: an even count ends where it began, an
        // odd one a unit to the right.
        m_finger = m_finger + eng::Vec2(i % 2 == 0 ? 1.0f : -1.0f, 0.0f);
        driver->touchMove(m_finger);
        driver->stepFrame();
    }
}

void VisitTest::lift(float settle) {
    driver->touchUp(m_finger);
    driver->stepFrame();
    driver->advance(settle);
}

void VisitTest::dropToolOn(kids::KDTargetRectSprite* tool, const eng::Vec2& target) {
    holdToolOver(tool, target);
    lift();
}

void VisitTest::treatOuterInjuries() {
    // The tray slides in once the tip is closed: its tools are there to take after that.
    driver->advance(0.6f);
    InjureSprite* glass = injure(INJURE_GLASS);
    InjureSprite* wound = injure(INJURE_SKIN_WOUND);
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(wound, nullptr);
    // Both places are noted before any tool is used, and every later step aims at these same
    // points.
    const eng::Vec2 glassAt = shelltest::worldCentre(glass);
    const eng::Vec2 woundAt = shelltest::worldCentre(wound);
    dropToolOn(trayTool("content/game/tweezers_d.png"), glassAt);
    // The statuses gate the order: glass goes to 1, 2 and 99, the wound to 1 and 99. A failed
    // assertion stops here instead of letting later steps fail for the wrong reason.
    ASSERT_EQ(glass->getStatus(), 1);
    holdToolOver(trayTool("content/game/tweezers_2_d.png"), glassAt);
    wiggle(60);
    lift();
    ASSERT_EQ(glass->getStatus(), 2);
    holdToolOver(trayTool("content/game/tweezers_2_d.png"), woundAt);
    wiggle(60);
    lift();
    ASSERT_EQ(wound->getStatus(), 1);
    dropToolOn(trayTool("content/game/bandaid_d.png"), glassAt);
    ASSERT_EQ(glass->getStatus(), 99);
    dropToolOn(trayTool("content/game/bandaid_d.png"), woundAt);
    ASSERT_EQ(wound->getStatus(), 99);
}

std::vector<Told> VisitTest::told(const std::string& event) const {
    std::vector<Told> out;
    for (const Told& t : m_told) {
        if (t.event == event) {
            out.push_back(t);
        }
    }
    return out;
}

}  // namespace visittest
