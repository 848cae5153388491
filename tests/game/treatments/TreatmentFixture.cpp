/*
 * Puts a treatment screen over a pet in a running scene and records what the treatment reports
 * while a test plays it. An observer registered in SetUp() turns game events into m_steps and
 * m_curedKinds, while the screen's own callback counts m_cures. open() has to come before any use
 * of m_model or m_screen. Gestures pass through one lazily built TreatmentPlayer, whose finger
 * position is copied back into m_finger.
 */
#include "tests/game/treatments/TreatmentFixture.h"

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/layers/TreatFactory.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"

namespace treattest {

eng::Vec2 centreOf(const eng::Rect& rect) {
    return eng::Vec2(rect.getMidX(), rect.getMidY());
}

std::string modelName(ModelName model) {
    switch (model) {
        case MODEL_DOG1:
            return "Dog1";
        case MODEL_CAT2:
            return "Cat2";
        case MODEL_DOG2:
            return "Dog2";
        case MODEL_CAT1:
            return "Cat1";
    }
    return "Unknown";
}

void TreatmentTest::SetUp() {
    ShellTest::SetUp();
    // The callback writes into this fixture's vectors, so the returned id is kept for TearDown()
    // to unregister it. A missing field becomes an empty string, or -1 for the kind.
    m_observer = GameEvents::addObserver([this](const std::string& event,
                                                const GameEvents::Fields& fields) {
        if (event == "treatment_step") {
            m_steps.push_back({fields.value("treatment", ""), fields.value("step", ""), fields});
        } else if (event == "treatment_cured") {
            m_curedKinds.push_back(fields.value("kind", -1));
        }
    });
}

void TreatmentTest::TearDown() {
    GameEvents::removeObserver(m_observer);
    m_model = nullptr;
    m_screen = nullptr;
    // The hand holds a reference to *driver, so it goes before the base class tears down.
    m_hand.reset();
    ShellTest::TearDown();
}

void TreatmentTest::open(ModelName model, int kind, float frameWidth, float frameHeight) {
    launch(frameWidth, frameHeight);
    // A hand from before this launch is dropped; hand() then builds one on the current driver.
    m_hand.reset();
    eng::Scene* scene = eng::Scene::create();
    // The examination screen's background, as the treatment screens are seen over it.
    if (eng::Sprite* bg = eng::Sprite::create("content/bg/bg_game.jpg")) {
        bg->setPosition(CFVec2FromBottomLeft(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
        scene->addChild(bg, 0);
    }
    m_model = ModelLayer::create(model);
    // A failed ASSERT leaves only open(), so the calling test runs on unless it checks
    // HasFatalFailure().
    ASSERT_NE(m_model, nullptr);
    scene->addChild(m_model, 100);
    // As the examination does it: measured before anything is hidden.
    m_model->initBonesRect();
    m_model->hideBone();
    InjureInfo* ailment = InjureInfo::create();
    ailment->m_iKind = kind;
    InjureManger::getInstance()->setInternalInjureInfo(ailment);
    m_screen = TreatFactory::create(kind, m_model);
    ASSERT_NE(m_screen, nullptr);
    m_screen->m_cureCallback = [this]() { ++m_cures; };
    scene->addChild(m_screen, 110);
    eng::Director::getInstance()->replaceScene(scene);
    driver->stepFrames(2);
    // Sounds from the opening are forgotten, but m_steps, m_curedKinds and m_cures are not reset,
    // so a second open() in one test adds to them.
    audio->clearCalls();
}

std::vector<Step> TreatmentTest::steps(const std::string& step) const {
    std::vector<Step> out;
    for (const Step& s : m_steps) {
        if (step.empty() || s.step == step) {
            out.push_back(s);
        }
    }
    return out;
}

TreatmentPlayer& TreatmentTest::hand() {
    if (!m_hand) {
        m_hand = std::make_unique<TreatmentPlayer>(*driver);
    }
    return *m_hand;
}

void TreatmentTest::press(const eng::Vec2& from) {
    hand().press(from);
    m_finger = hand().finger();
}

void TreatmentTest::moveTo(const eng::Vec2& to, int steps) {
    hand().moveTo(to, steps);
    m_finger = hand().finger();
}

void TreatmentTest::release() {
    // The finger lifts where it is, so m_finger needs no update.
    hand().release();
}

void TreatmentTest::dragTo(const eng::Vec2& from, const eng::Vec2& to, int steps) {
    hand().dragTo(from, to, steps);
    m_finger = hand().finger();
}

void TreatmentTest::wiggle(const eng::Vec2& centre, float amplitude, int steps) {
    hand().wiggle(centre, amplitude, steps);
    m_finger = hand().finger();
}

int TreatmentTest::childrenAtDepth(eng::Node* node, int z) const {
    int n = 0;
    for (eng::Node* child : node->getChildren()) {
        // Direct children only; grandchildren are not counted.
        n += child->getLocalZOrder() == z ? 1 : 0;
    }
    return n;
}

}  // namespace treattest
