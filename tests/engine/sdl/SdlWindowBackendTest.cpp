/*
 * Drives an SDL window backend with synthetic events and checks what comes out at the far end:
 * touches, wheel turns, keys and lifecycle calls on the game's side, pixels on the window's side.
 * Events are queued through SDL itself, and one runFrame or processEvents call then delivers them.
 * For pixels, a test draws into the backend's renderer, calls present and reads the window back.
 * The Director, the notification center, the log sink and the environment are shared by the whole
 * process, so the tests reset or restore what they touch. Separate tests cover opening without a
 * display and the limits on frame time.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/sdl/SdlWindowBackend.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Texture2D.h"

namespace {

using eng::Director;
using eng::SdlWindowBackend;

// Counts the lifecycle calls the window makes.
class CountingApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { events.push_back("background"); }
    void applicationWillEnterForeground() override { events.push_back("foreground"); }
    // Kept in arrival order, so a test checks the sequence as well as the number of calls.
    std::vector<std::string> events;
};

// SDL_PushEvent wants a non-const pointer, hence the copy. It returns 1 when the event was queued,
// 0 when a filter dropped it and a negative value on error. The ASSERT leaves only this helper, so
// after a failed push the test still runs on.
void push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

// SDL_Event is a union, so the type decides which member may be filled: motion for a move, button
// for a press or release. Coordinates are window pixels counted from the top left; whatever is not
// set stays zero.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// The two data fields carry the new width and height for a size change; the focus, minimize and
// restore events in these tests leave them at 0.
SDL_Event windowEvent(Uint8 event, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// A window on SDL's dummy video driver: no display needed, same event queue.
class SdlWindowBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before open, because SDL reads the variable when its video part starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Director::getInstance()->reset();
        backend = std::make_unique<SdlWindowBackend>();
        // A fatal failure here makes gtest skip the test body, so the tests may use the backend
        // without checking it again.
        ASSERT_TRUE(backend->open());
        // Drops whatever opening the window queued, so a test sees only the events it pushes
        // itself.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The backend goes first: closing it takes its renderer off the Director, which has to
        // happen before the Director is reset.
        backend.reset();
        Director::getInstance()->reset();
        eng::NotificationCenter::getInstance()->reset();
    }

    eng::View* view() { return Director::getInstance()->getView(); }

    // A 400 × 300 window shown through its surface, and a scene of blue for it (null when the
    // window does not open).
    eng::Scene* openBlueSurfaceWindow() {
        // Closes the window from SetUp first; the assignment below would build the new backend
        // while the old one still held its window.
        backend.reset();
        eng::SdlWindowOptions options;
        options.present = eng::SdlPresent::Surface;
        options.width = 400;
        options.height = 300;
        backend = std::make_unique<SdlWindowBackend>(options);
        if (!backend->open()) {
            return nullptr;
        }
        // Design size equals window size, so one design unit is one pixel. Only the y axis
        // differs: design y counts up from the bottom, so it is read at pixel row 300 - y.
        view()->setDesignResolutionSize(400, 300, eng::ResolutionPolicy::EXACT_FIT);
        backend->syncFrameWithView();
        eng::Scene* scene = eng::Scene::create();
        // Added first, so boxes that a test adds later are drawn over the blue.
        scene->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 255, 255)));
        return scene;
    }

    // Some tests destroy and rebuild it with other options, so a renderer pointer taken from it
    // lasts only as long as that backend.
    std::unique_ptr<SdlWindowBackend> backend;
};

// The renderer belongs to the backend and the Director only points to it. Closing the window must
// therefore clear the Director's pointer, or it would be left dangling.
TEST_F(SdlWindowBackendTest, OpensAtTheFrameSizeAndAttachesARenderer) {
    EXPECT_EQ(view()->getFrameSize().width, 1136.0f);
    EXPECT_EQ(view()->getFrameSize().height, 640.0f);
    EXPECT_TRUE(view()->hasWindow());
    ASSERT_NE(backend->getRenderer(), nullptr);
    EXPECT_EQ(Director::getInstance()->getRenderer(), backend->getRenderer());
    EXPECT_EQ(backend->getRenderer()->getFrameWidth(), 1136);
    backend.reset();
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
}

TEST_F(SdlWindowBackendTest, MouseReachesTheSceneAsOneTouchInDesignUnits) {
    // A frame twice the design size: frame pixel (200, 100) from the top is design (100, 270).
    view()->setDesignResolutionSize(568.0f, 320.0f, eng::ResolutionPolicy::NO_BORDER);
    auto* scene = eng::Scene::create();
    Director::getInstance()->runWithScene(scene);
    std::vector<std::string> seen;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch* t, eng::Event*) {
        seen.push_back("began " + std::to_string(int(t->getLocation().x)) + "," +
                       std::to_string(int(t->getLocation().y)));
        // Returning true claims the touch; the moved and ended entries expected below depend on
        // it.
        return true;
    };
    listener->onTouchMoved = [&](eng::Touch*, eng::Event*) { seen.push_back("moved"); };
    listener->onTouchEnded = [&](eng::Touch*, eng::Event*) { seen.push_back("ended"); };
    // A fixed priority registers the listener without tying it to a node, so an empty scene is
    // enough.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // Both axes scale by 1136 / 568 = 640 / 320 = 2. SDL's y runs down and the design's runs up,
    // so x is 200 / 2 = 100 and y is 320 - 100 / 2 = 270.
    push(mouse(SDL_MOUSEBUTTONDOWN, 200, 100));
    push(mouse(SDL_MOUSEMOTION, 210, 100));
    push(mouse(SDL_MOUSEBUTTONUP, 210, 100));
    // All three events are handled in one frame, in the order they were queued. The result stays
    // true as long as nobody asked to quit.
    EXPECT_TRUE(backend->runFrame(1.0f / 60));
    EXPECT_EQ(seen, (std::vector<std::string>{"began 100,270", "moved", "ended"}));
}

TEST_F(SdlWindowBackendTest, WheelReachesWheelListenersOverThePointer) {
    view()->setDesignResolutionSize(568.0f, 320.0f, eng::ResolutionPolicy::NO_BORDER);
    auto* scene = eng::Scene::create();
    Director::getInstance()->runWithScene(scene);
    std::vector<std::string> seen;
    auto* listener = eng::EventListenerMouse::create();
    listener->onMouseScroll = [&](eng::EventMouse* e) {
        seen.push_back(std::to_string(int(e->getLocation().x)) + "," +
                       std::to_string(int(e->getLocation().y)) + " " +
                       std::to_string(int(e->getScrollY())));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // Puts the pointer in place first, since a wheel event from an older SDL carries no position
    // of its own.
    push(mouse(SDL_MOUSEMOTION, 200, 100));
    SDL_Event turn{};
    turn.type = SDL_MOUSEWHEEL;
    // With the normal direction the sign passes through unchanged: -1 here is -1 in getScrollY.
    turn.wheel.y = -1;
    turn.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    // Wheel events have these fields only since SDL 2.26. They name the same point as the motion,
    // so either source gives design (100, 270).
    turn.wheel.mouseX = 200;
    turn.wheel.mouseY = 100;
#endif
    push(turn);
    EXPECT_TRUE(backend->runFrame(1.0f / 60));
    EXPECT_EQ(seen, (std::vector<std::string>{"100,270 -1"}));
}

// A finger-drawing canvas joins consecutive points: every motion of a frame must arrive, in
// order and each at its own place, not only the frame's last one.
TEST_F(SdlWindowBackendTest, EveryMotionOfAFrameReachesTheDispatcher) {
    // Using the frame size as the design size makes the scale 1, so the x a listener sees is the
    // pixel x that was pushed.
    const eng::Size frame = view()->getFrameSize();
    view()->setDesignResolutionSize(frame.width, frame.height, eng::ResolutionPolicy::NO_BORDER);
    auto* scene = eng::Scene::create();
    Director::getInstance()->runWithScene(scene);
    std::vector<int> moves;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    listener->onTouchMoved = [&](eng::Touch* t, eng::Event*) {
        // Rounded, not truncated: a finger's x is divided by the width and multiplied back, and
        // may land just below the whole number, where a cast would turn 105 into 104.
        moves.push_back(static_cast<int>(std::lround(t->getLocation().x)));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    const float width = frame.width;

    // The same stroke is played twice, as mouse and as finger, and must give the same list of
    // moves.
    for (bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        moves.clear();
        std::vector<int> expected;
        // Builds one step of the stroke. Callers name the mouse event type, which is mapped to its
        // finger counterpart when needed. SDL gives finger positions as fractions of the window,
        // so x = 100 becomes 100 / 1136, about 0.088. The y is fixed because only x is compared.
        auto at = [&](Uint32 type, int x) {
            SDL_Event e{};
            if (!finger) {
                return mouse(type, x, 300);
            }
            e.type = type == SDL_MOUSEBUTTONDOWN ? SDL_FINGERDOWN
                     : type == SDL_MOUSEMOTION   ? SDL_FINGERMOTION
                                                 : SDL_FINGERUP;
            e.tfinger.touchId = 1;
            // The same finger id on every step makes the whole stroke one touch.
            e.tfinger.fingerId = 7;
            e.tfinger.x = static_cast<float>(x) / width;
            e.tfinger.y = 0.5f;
            return e;
        };
        push(at(SDL_MOUSEBUTTONDOWN, 100));
        // Forty moves from x = 105 to x = 300 in steps of 5. Merging any of them would shorten the
        // list. The press at 100 and the release at 300 must add no move of their own.
        for (int i = 1; i <= 40; ++i) {
            push(at(SDL_MOUSEMOTION, 100 + 5 * i));
            expected.push_back(100 + 5 * i);
        }
        push(at(SDL_MOUSEBUTTONUP, 300));
        EXPECT_TRUE(backend->runFrame(1.0f / 60));
        EXPECT_EQ(moves, expected);
    }
}

TEST_F(SdlWindowBackendTest, BackKeyFocusAndLifecycleReachTheGame) {
    // Constructing it is enough: it is not handed to the backend, yet its calls are expected
    // below.
    CountingApp app;
    int lostFocus = 0;
    // The fixture's address is the key under which the observer is removed at the end.
    eng::NotificationCenter::getInstance()->addObserver(
        this, [&](eng::Ref*) { ++lostFocus; }, "NotifyGLViewWillLoseFocus");
    auto* scene = eng::Scene::create();
    Director::getInstance()->runWithScene(scene);
    std::vector<std::string> keys;
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyReleased = [&](eng::EventKeyboard::KeyCode code, eng::Event*) {
        keys.push_back(code == eng::EventKeyboard::KeyCode::KEY_BACK ? "back" : "other");
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // Only the release is pushed, since the listener counts releases. Escape has to arrive as the
    // back key.
    SDL_Event escape{};
    escape.type = SDL_KEYUP;
    escape.key.keysym.sym = SDLK_ESCAPE;
    push(escape);
    // Losing focus must send the notification once and add nothing to the app's events; minimizing
    // gives "background" and restoring gives "foreground".
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    backend->runFrame(1.0f / 60);
    EXPECT_EQ(keys, std::vector<std::string>{"back"});
    EXPECT_EQ(lostFocus, 1);
    EXPECT_EQ(app.events, (std::vector<std::string>{"background", "foreground"}));
    // The observer refers to the local lostFocus, so it has to go before the test returns.
    // TearDown runs later, when that variable no longer exists.
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
}

// A nonzero repeat marks a press that the keyboard repeats while the key is held. Only the key
// code is set; the scan code stays 0.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

TEST_F(SdlWindowBackendTest, KeyCallbackSeesEachKeyOnceAndMayConsumeIt) {
    auto* scene = eng::Scene::create();
    Director::getInstance()->runWithScene(scene);
    int backs = 0;
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyReleased = [&](eng::EventKeyboard::KeyCode code, eng::Event*) {
        // Adds 1 for a back key and 0 for others, the bool being converted to int.
        backs += code == eng::EventKeyboard::KeyCode::KEY_BACK;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    std::vector<std::string> heard;
    bool consume = false;
    // The callback's answer decides whether the game still gets the key: true keeps it from the
    // game. The flag is captured by reference, so the loop below changes the answer without
    // setting a new callback.
    backend->setKeyCallback([&](SDL_Keycode k, bool pressed) {
        heard.push_back(std::string(SDL_GetKeyName(k)) + (pressed ? " down" : " up"));
        return consume;
    });
    struct Case {
        bool consume;
        int backs;  // back keys that reached the game
    } cases[] = {{false, 1}, {true, 0}};
    // Both rounds push three events and hear two. With consume false the release goes on to the
    // listener and backs becomes 1; with consume true it stops at the callback and backs stays 0.
    for (const Case& c : cases) {
        heard.clear();
        backs = 0;
        consume = c.consume;
        push(key(SDL_KEYDOWN, SDLK_ESCAPE));
        push(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat: not a new press
        push(key(SDL_KEYUP, SDLK_ESCAPE));
        backend->runFrame(1.0f / 60);
        EXPECT_EQ(heard, (std::vector<std::string>{"Escape down", "Escape up"}));
        EXPECT_EQ(backs, c.backs);
    }

    // Removed from inside its own call: that key is still handled, later ones not seen.
    int calls = 0;
    backend->setKeyCallback([&](SDL_Keycode, bool) {
        ++calls;
        // Replaces the callback while it is still running, so the backend must keep the running
        // one alive until it returns.
        backend->setKeyCallback(nullptr);
        return false;
    });
    // The press calls the callback, which removes itself, so calls is 1. The release finds no
    // callback and goes straight to the game, so backs is 1.
    backs = 0;
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    backend->runFrame(1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(backs, 1);
}

TEST_F(SdlWindowBackendTest, ResizeUpdatesTheFrameAndCallsTheGame) {
    std::vector<std::pair<int, int>> sizes;
    backend->setResizeCallback([&](int w, int h) {
        sizes.emplace_back(w, h);
        // The game picks a new design size inside the callback, here 400 x 300 for 800 x 600. The
        // scale of 800 / 400 = 2 checked below shows that the renderer picked up a design size set
        // that late.
        view()->setDesignResolutionSize(w / 2.0f, h / 2.0f, eng::ResolutionPolicy::NO_BORDER);
    });
    push(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600));
    // Handles the queue without drawing a frame, so the new size must be in force before any
    // rendering.
    EXPECT_TRUE(backend->processEvents());
    ASSERT_EQ(sizes, (std::vector<std::pair<int, int>>{{800, 600}}));
    EXPECT_EQ(view()->getFrameSize().width, 800.0f);
    EXPECT_EQ(backend->getRenderer()->getFrameWidth(), 800);
    EXPECT_EQ(backend->getRenderer()->getFrameHeight(), 600);
    EXPECT_FLOAT_EQ(backend->getRenderer()->getScale(), 2.0f);
}

// The pixel (x, y) the window shows, read back from wherever the path put it.
Uint32 shownPixel(SdlWindowBackend& backend, int x, int y) {
    Uint32 pixel = 0;
    if (backend.presentsThroughSurface()) {
        SDL_Surface* surface = SDL_GetWindowSurface(backend.getWindow());
        // EXPECT, because the ASSERT macros return without a value and cannot stand in a function
        // that returns one.
        EXPECT_NE(surface, nullptr);
        SDL_Rect one{x, y, 1, 1};
        // The window surface may have any pixel format. Blitting one pixel into an ARGB8888
        // surface lets SDL convert it, so the result can be read as a single 32-bit number.
        SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_BlitSurface(surface, &one, copy, nullptr);
        // Read before the copy is freed, since the pixels go with it.
        pixel = *static_cast<Uint32*>(copy->pixels);
        SDL_FreeSurface(copy);
    } else {
        SDL_Renderer* renderer = SDL_GetRenderer(backend.getWindow());
        EXPECT_NE(renderer, nullptr);
        SDL_Rect one{x, y, 1, 1};
        // The last argument is the length of a row in bytes: one pixel of 4 bytes.
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
            << SDL_GetError();
    }
    // Drops the alpha byte, which need not agree between the two paths, and leaves 0xRRGGBB.
    return pixel & 0xffffffu;
}

TEST_F(SdlWindowBackendTest, PresentShowsTheFramePixelsOnEveryPath) {
    backend.reset();
    for (eng::SdlPresent path : {eng::SdlPresent::Renderer, eng::SdlPresent::Surface}) {
        eng::SdlWindowOptions options;
        options.present = path;
        backend = std::make_unique<SdlWindowBackend>(options);
        ASSERT_TRUE(backend->open());
        EXPECT_EQ(backend->presentsThroughSurface(), path == eng::SdlPresent::Surface);
        // Fills the frame texture directly, without rendering a scene, so the check is about
        // present alone.
        backend->getRenderer()->getFrameTexture()->clear(eng::Color4B(200, 40, 10, 255));
        backend->present();
        // 200, 40 and 10 are 0xc8, 0x28 and 0x0a. Three different values also show up a swap of
        // red and blue.
        EXPECT_EQ(shownPixel(*backend, 5, 5), 0xc8280au);
        // Each path needs a window of its own, so this one is closed before the next is opened.
        backend.reset();
    }
    // The dummy driver has no GPU: left to choose, the window takes its surface.
    backend = std::make_unique<SdlWindowBackend>();
    ASSERT_TRUE(backend->open());
    EXPECT_TRUE(backend->presentsThroughSurface());
}

TEST_F(SdlWindowBackendTest, TheSurfaceGetsOnlyTheRectanglesThatChanged) {
    eng::Scene* scene = openBlueSurfaceWindow();
    ASSERT_NE(scene, nullptr);
    eng::LayerColor* box = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 40, 40);
    box->setPosition(20, 20);
    scene->addChild(box);
    eng::CairoRenderer& renderer = *backend->getRenderer();
    renderer.renderScene(scene);
    backend->present();
    // The box covers design 20 to 60 on both axes, so design (30, 30) lies in it and is read at
    // pixel row 270.
    EXPECT_EQ(shownPixel(*backend, 30, 300 - 30), 0xff0000u);
    EXPECT_EQ(shownPixel(*backend, 300, 100), 0x0000ffu);

    // Paint the window over behind the frame's back: only what changes is copied again.
    SDL_Surface* surface = SDL_GetWindowSurface(backend->getWindow());
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 255, 0));
    box->setPosition(200, 200);
    renderer.renderScene(scene);
    // A full redraw would copy the whole window and wipe out the green, so the checks below hold
    // only for a partial one.
    EXPECT_FALSE(renderer.wasFullRedraw());
    backend->present();
    EXPECT_EQ(shownPixel(*backend, 210, 300 - 210), 0xff0000u) << "where the box went";
    EXPECT_EQ(shownPixel(*backend, 30, 300 - 30), 0x0000ffu) << "where it was";
    // Pixel row 20 is design height 280, above both places of the box (up to 60 and up to 240), so
    // the green has to survive there.
    EXPECT_EQ(shownPixel(*backend, 350, 20), 0x00ff00u) << "untouched";
}

TEST_F(SdlWindowBackendTest, ManyChangedRectanglesAreShownInBandsThatCoverThemAll) {
    eng::Scene* scene = openBlueSurfaceWindow();
    ASSERT_NE(scene, nullptr);
    // Forty narrow boxes, each across the edge between two bands of rows (pixel row 128):
    // far more rectangles than are shown one by one.
    std::vector<eng::LayerColor*> boxes;
    // Each box is 4 wide and starts 9 after the last, leaving gaps of 5 so that the changed areas
    // stay apart. The last one spans x 356 to 359, still inside the window.
    for (int i = 0; i < 40; ++i) {
        eng::LayerColor* box = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), 4, 12);
        box->setPosition(float(5 + i * 9), 170);  // pixel rows 118 to 129
        scene->addChild(box);
        boxes.push_back(box);
    }
    eng::CairoRenderer& renderer = *backend->getRenderer();
    renderer.renderScene(scene);
    backend->present();
    SDL_Surface* surface = SDL_GetWindowSurface(backend->getWindow());
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 255, 0));
    for (eng::LayerColor* box : boxes) {
        // The lower edge moves from row 129 to row 126. The boxes now lie wholly above row 128,
        // while rows 127 to 129 have to turn blue again, so both bands have work to do.
        box->setPosition(box->getPosition() + eng::Vec2(0, 3));  // pixel rows 115 to 126
    }
    renderer.renderScene(scene);
    ASSERT_FALSE(renderer.wasFullRedraw());
    // Makes sure the case of many rectangles is really reached; with fewer, the checks below would
    // say nothing about bands.
    ASSERT_GT(renderer.getChangedRects().size(), 32u);
    backend->present();
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // The second column of each box, from x = 6 to x = 357.
        const int x = 5 + i * 9 + 1;
        EXPECT_EQ(shownPixel(*backend, x, 115), 0xff0000u) << "where it went";
        EXPECT_EQ(shownPixel(*backend, x, 129), 0x0000ffu) << "where it was";
    }
    // Changes span rows 115 to 129 only. Row 20 must stay green, so a band may not be copied
    // beyond the rows that changed.
    EXPECT_EQ(shownPixel(*backend, 200, 20), 0x00ff00u) << "rows nothing changed in";
}

TEST_F(SdlWindowBackendTest, F11TogglesFullScreenAndQuitEndsTheLoop) {
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    // The backend handles F11 itself; no key callback or listener is set here.
    push(f11);
    backend->processEvents();
    EXPECT_TRUE(backend->isFullscreen());
    backend->setFullscreen(false);
    EXPECT_FALSE(backend->isFullscreen());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // False tells the caller to stop. The request is remembered, which is why the run call after
    // it ends without a new quit event.
    EXPECT_FALSE(backend->processEvents());
    EXPECT_EQ(backend->run(), 0);  // returns at once: quitting was asked
}

TEST(SdlWindowBackendNoDisplayTest, OpenFailsWithOneLogLine) {
    // A driver name SDL does not know makes its video start fail.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    eng::Log::setSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
    SdlWindowBackend backend;
    EXPECT_FALSE(backend.open());
    EXPECT_FALSE(backend.isOpen());
    backend.present();  // harmless without a window
    // The sink refers to the local lines, so it is taken out before that vector is gone.
    eng::Log::setSink(nullptr);
    EXPECT_EQ(lines.size(), 1u);
    // The environment outlives the test, so the driver the other tests use is put back.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST(SdlWindowBackendNoDisplayTest, AnInvisibleDriverSDLFallsBackToIsNoDisplay) {
    // No display and no driver asked for: SDL would pick its off-screen driver by itself.
    const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : names) {
        if (const char* value = std::getenv(name)) {
            // Stored as strings, because the pointer from getenv may not be used once the variable
            // is removed. Variables that were not set are not saved and stay unset.
            saved.emplace_back(name, value);
        }
        unsetenv(name);
    }
    std::vector<std::string> lines;
    eng::Log::setSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
    SdlWindowBackend backend;
    EXPECT_FALSE(backend.open());
    eng::Log::setSink(nullptr);
    EXPECT_EQ(lines.size(), 1u);
    // A failed open must leave no renderer behind on the Director.
    EXPECT_EQ(Director::getInstance()->getRenderer(), nullptr);
    for (const auto& s : saved) {
        setenv(s.first.c_str(), s.second.c_str(), 1);
    }
    // Comes after the restore loop on purpose: whatever driver was saved, the tests that follow
    // get the dummy one.
    setenv("SDL_VIDEODRIVER", "dummy", 1);

    EXPECT_TRUE(SdlWindowBackend::isInvisibleVideoDriver("offscreen"));
    // The fixture opens windows on this same driver because it asks for it by name; an invisible
    // driver counts as no display when SDL picked it by itself.
    EXPECT_TRUE(SdlWindowBackend::isInvisibleVideoDriver("dummy"));
    EXPECT_FALSE(SdlWindowBackend::isInvisibleVideoDriver("x11"));
    EXPECT_FALSE(SdlWindowBackend::isInvisibleVideoDriver("wayland"));
}

// A normal frame of 1/60 s passes unchanged, a pause of 2 s is cut to the maximum, and a clock
// that ran backwards by 0.5 s gives 0 instead of a negative step.
TEST(SdlWindowBackendFrameTimeTest, ClampsMeasuredTime) {
    const struct {
        double measured;
        float given;
    } cases[] = {
        {1.0 / 60, 1.0f / 60}, {2.0, SdlWindowBackend::kMaxFrameTime}, {-0.5, 0.0f}, {0.0, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(SdlWindowBackend::clampFrameTime(c.measured), c.given) << c.measured;
    }
}

}  // namespace
