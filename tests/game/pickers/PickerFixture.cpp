/*
 * Drives a launched game for the picker tests. Each touch or wheel helper sends its input and then
 * steps a frame, so a test can check the result on its next line. SetUp must run first, because it
 * registers the observer that fills `events`; open() then launches the game and puts the empty
 * layer on screen.
 */
#include "tests/game/pickers/PickerFixture.h"

namespace pickertest {

void PickerTest::SetUp() {
    ShellTest::SetUp();
    m_observer =
        GameEvents::addObserver([this](const std::string& event, const GameEvents::Fields& fields) {
            events.emplace_back(event, fields);
        });
}

void PickerTest::TearDown() {
    // The callback captures `this`, so it has to go before the fixture does.
    GameEvents::removeObserver(m_observer);
    ShellTest::TearDown();
}

void PickerTest::open(float frameWidth, float frameHeight) {
    launch(frameWidth, frameHeight);
    eng::Scene* scene = eng::Scene::create();
    screen = eng::Layer::create();
    scene->addChild(screen);
    eng::Director::getInstance()->replaceScene(scene);
    driver->stepFrame();
    ASSERT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
    // Sounds and log lines from the launch are dropped here, but `events` keeps whatever was
    // traced so far.
    audio->reset();
    logLines.clear();
}

void PickerTest::down(const eng::Vec2& p) {
    driver->touchDown(p);
    driver->stepFrame();
}

void PickerTest::move(const eng::Vec2& p) {
    driver->touchMove(p);
    driver->stepFrame();
}

void PickerTest::up(const eng::Vec2& p) {
    driver->touchUp(p);
    driver->stepFrame();
}

void PickerTest::drag(const eng::Vec2& from, const eng::Vec2& to, int moves) {
    down(from);
    // With 3 moves the fractions are 1/3, 2/3 and 1, so the last move lands on `to`. With 0 moves
    // nothing is divided, which tap() relies on.
    for (int i = 1; i <= moves; ++i) {
        move(from.lerp(to, static_cast<float>(i) / static_cast<float>(moves)));
    }
    up(to);
}

void PickerTest::wheel(const eng::Vec2& p, float notches) {
    const eng::Vec2 f = driver->toFrame(p);
    eng::Director::getInstance()->getView()->handleMouseScroll(f.x, f.y, 0, notches);
    driver->stepFrame();
}

void PickerTest::frames(int n) {
    driver->stepFrames(n);
}

std::vector<GameEvents::Fields> PickerTest::eventsNamed(const std::string& name) const {
    std::vector<GameEvents::Fields> out;
    for (const auto& e : events) {
        if (e.first == name) {
            out.push_back(e.second);
        }
    }
    return out;
}

}  // namespace pickertest
