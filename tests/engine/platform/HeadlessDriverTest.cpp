/*
 * Drives a small Application through HeadlessDriver without a window and checks what the game
 * hears and what gets drawn. TestApp turns each touch, key and background change into a string, so
 * a test compares one ordered list with the input it sent. The driver has to be built before
 * launch, and launch runs the app's setup, which sizes the view, registers the listeners and
 * starts the scene. Scene, dispatcher and renderer hang off the one shared Director, which the
 * fixture resets after each test.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Image.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"

using namespace eng;

namespace {

// A tiny game: one scene with a full-screen listener recording what it hears, and the
// background/foreground handling a real game does.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        View* view = Director::getInstance()->getView();
        Size frame = view->getFrameSize();
        // The smaller ratio makes one design side exactly 960 or 640 and lets the other grow. A
        // 1920x1080 frame gives min(2, 1.6875) = 1.6875 and a design of about 1137.8x640;
        // 2048x1536 gives about 2.133 and 960x720. The design keeps the frame's shape, so
        // NO_BORDER has nothing to crop.
        float scale = std::min(frame.width / 960.f, frame.height / 640.f);
        view->setDesignResolutionSize(frame.width / scale, frame.height / scale,
                                      ResolutionPolicy::NO_BORDER);
        Scene* scene = Scene::create();
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](Touch* t, Event*) {
            events.push_back("began " + fmt(t->getLocation()));
            // Returning true claims the touch, which is what makes its moved and ended callbacks
            // follow.
            return true;
        };
        touch->onTouchMoved = [this](Touch* t, Event*) {
            events.push_back("moved " + fmt(t->getLocation()));
        };
        touch->onTouchEnded = [this](Touch* t, Event*) {
            events.push_back("ended " + fmt(t->getLocation()));
        };
        // The touch listener is tied to the scene, while the key listener below has a fixed
        // priority and belongs to no node.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            touch, scene);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](EventKeyboard::KeyCode k, Event*) {
            events.push_back("key " + std::to_string(static_cast<int>(k)));
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
        scene->scheduleUpdate();
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        events.push_back("background");
        Director::getInstance()->stopAnimation();
        Director::getInstance()->pause();
    }
    // Undoes the background steps in reverse: resume first, then restart the animation that was
    // stopped before the pause.
    void applicationWillEnterForeground() override {
        events.push_back("foreground");
        Director::getInstance()->resume();
        Director::getInstance()->startAnimation();
    }
    // Rounds to whole units, so small float errors from converting between frame and design units
    // don't upset the string comparison.
    static std::string fmt(const Vec2& p) {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "%.0f,%.0f", static_cast<double>(p.x),
                      static_cast<double>(p.y));
        return buf;
    }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

class DriverTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, when its local driver and app are already destroyed.
    void TearDown() override { Director::getInstance()->reset(); }
};

}  // namespace

TEST_F(DriverTest, TouchesArriveInDesignUnitsForEveryFrameSize) {
    struct Case {
        float w, h;
    } frames[] = {{960, 640}, {1920, 1080}, {2048, 1536}, {800, 480}};
    // Driver and app are new in each round, so the event list starts empty and the same expected
    // list must hold for every frame size.
    for (const Case& f : frames) {
        HeadlessDriver driver(f.w, f.h);
        TestApp app;
        ASSERT_TRUE(driver.launch(app));
        ASSERT_NE(Director::getInstance()->getRunningScene(), nullptr);
        driver.tap(480, 320);
        // Two steps over (200, 100) move by (100, 50) each: 200,150 and then 300,200. The end
        // repeats the last position.
        driver.drag(Vec2(100, 100), Vec2(300, 200), 2);
        EXPECT_EQ(app.events, (Events{"began 480,320", "ended 480,320", "began 100,100",
                                      "moved 200,150", "moved 300,200", "ended 300,200"}))
            << f.w << "x" << f.h;
    }
}

TEST_F(DriverTest, DragAlongAPathVisitsEveryCorner) {
    HeadlessDriver driver;
    TestApp app;
    driver.launch(app);
    // The path is 100 + 50 = 150 units long, so three steps cover 50 each and the second lands on
    // the corner at 100,0.
    driver.drag(std::vector<Vec2>{{0, 0}, {100, 0}, {100, 50}}, 3);
    EXPECT_EQ(app.events,
              (Events{"began 0,0", "moved 50,0", "moved 100,0", "moved 100,50", "ended 100,50"}));
}

TEST_F(DriverTest, BackKeyBackgroundAndTime) {
    HeadlessDriver driver;
    TestApp app;
    driver.launch(app);
    int frames = driver.getFrameCount();
    driver.advance(0.2f);
    // 0.2 seconds at 60 frames a second make 12 frames.
    EXPECT_EQ(driver.getFrameCount(), frames + 12);
    driver.pressBack();
    // The 6 is the integer value of the key code, so renumbering that enum changes this string.
    EXPECT_EQ(app.events, (Events{"key 6"}));

    int custom = 0, notified = 0;
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_COME_TO_BACKGROUND, [&](EventCustom*) { ++custom; });
    // Only the address matters, as the identity under which the observer is added and later
    // removed; the value is never read.
    int observer;
    NotificationCenter::getInstance()->addObserver(
        &observer, [&](Ref*) { ++notified; }, EVENT_COME_TO_FOREGROUND);
    driver.enterBackground();
    // Taken after entering the background, so frames run on the way there don't count against the
    // check.
    unsigned before = Director::getInstance()->getTotalFrames();
    driver.tap(10, 10);  // nothing runs while in the background, and the tap is lost
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), before);
    driver.enterForeground();
    driver.tap(20, 20);
    EXPECT_EQ(custom, 1);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(app.events,
              (Events{"key 6", "background", "foreground", "began 20,20", "ended 20,20"}));
    // The callback holds a reference to a local counter, so it is removed before that counter goes
    // out of scope.
    NotificationCenter::getInstance()->removeAllObservers(&observer);
}

TEST_F(DriverTest, ScreenshotWritesThePictureOfTheRunningScene) {
    // A 96x64 frame gives a scale of 0.1 and a design of 960x640. The 480-unit layer therefore
    // covers pixels 0 to 47, which puts x = 10 inside it and x = 80 outside.
    HeadlessDriver driver(96, 64);
    TestApp app;
    driver.launch(app);
    std::string path = (std::filesystem::temp_directory_path() /
                        ("kv_driver_shot_" + std::to_string(::getpid()) + ".png"))
                           .string();
    // A picture left by an earlier run must not pass for the new one.
    std::filesystem::remove(path);

    // A shot needs no attachRenderer(): the frame is drawn for it.
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 480, 640);
    Director::getInstance()->getRunningScene()->addChild(red);
    driver.stepFrame();
    ASSERT_TRUE(driver.screenshot(path));
    RefPtr<Image> img(new Image());
    // Drops the reference held from creation, leaving the RefPtr as sole owner. It must come after
    // the RefPtr has taken its own reference.
    img->release();
    ASSERT_TRUE(img->initWithFile(path));
    EXPECT_EQ(img->getWidth(), 96);
    EXPECT_EQ(img->getHeight(), 64);
    // Pixels are packed as red, green, blue, alpha from the top byte down; the shift drops alpha
    // and leaves the colour.
    EXPECT_EQ(img->getPixel(10, 32) >> 8, 0xff0000u);  // left half red
    EXPECT_EQ(img->getPixel(80, 32) >> 8, 0x000000u);  // right half cleared black
    std::filesystem::remove(path);
}

// Game code draws a layer into a picture at once inside a touch handler, asks the Director's
// renderer to execute what is pending and reads the picture back: headless as with a window.
TEST_F(DriverTest, TheDirectorHasARendererForDrawingAtOnce) {
    HeadlessDriver driver(96, 64);
    // The renderer is in place as soon as the driver exists, and the same check after launch shows
    // that starting the app doesn't replace it.
    ASSERT_EQ(Director::getInstance()->getRenderer(), driver.getRenderer());
    TestApp app;
    driver.launch(app);
    CairoRenderer* renderer = driver.getRenderer();
    ASSERT_EQ(Director::getInstance()->getRenderer(), renderer);
    EXPECT_EQ(renderer->getFrameWidth(), 96);
    EXPECT_EQ(renderer->getFrameHeight(), 64);
    EXPECT_FALSE(driver.drawsEveryFrame());

    // Stays 0 if the handler never runs, which can't be mistaken for the opaque green expected
    // below.
    uint32_t drawn = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        RenderTexture* rt = RenderTexture::create(8, 8);
        LayerColor* green = LayerColor::create(Color4B(0, 255, 0, 255), 8, 8);
        rt->beginWithClear(0, 0, 0, 0);
        // Visiting the layer by hand, between begin and end, draws it into the texture without
        // adding it to any scene.
        green->visit(RenderTexture::getOffscreenRenderer(), AffineTransform::IDENTITY,
                     RenderState());
        rt->end();
        RefPtr<Image> image(rt->newImage());
        image->release();
        drawn = image->getPixel(4, 4);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    driver.tap(10, 10);
    EXPECT_EQ(drawn, 0x00ff00ffu);

    // A driver made while the last one still lives (as a fixture replaces its driver) keeps
    // the Director when the older one goes.
    auto older = std::make_unique<HeadlessDriver>(48, 32);
    auto newer = std::make_unique<HeadlessDriver>(24, 16);
    older.reset();
    EXPECT_EQ(Director::getInstance()->getRenderer(), newer->getRenderer());
    newer.reset();
    // The first driver of this test is still alive here, yet the Director does not fall back to
    // its renderer: once the current owner goes, the pointer is null.
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
}
