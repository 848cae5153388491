// The rash treatment on every pet: the swab soaked at the (opening) bottle fades the rash,
// the collar column appears, and the first collar dropped on the neck settles and ends the
// treatment once. The column's gestures are told apart alike from a finger, a mouse and a
// touch screen.
#include <functional>

#include "Classes/DesignSpace.h"
#include "Classes/layers/RashTreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/ButtonSprite2.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/ui/UI.h"
#include "tests/game/treatments/TreatmentFixture.h"

#ifdef KV_TREAT_WITH_SDL
#include "engine/platform/sdl/SdlInput.h"
#endif

namespace treattest {
namespace {

eng::Texture2D* picture(const std::string& file) {
    return eng::TextureCache::getInstance()->addImage(file);
}

class RashTest : public TreatmentTest {
protected:
    RashTreatLayer* rash() { return static_cast<RashTreatLayer*>(m_screen); }
    eng::Rect rashArea() { return InjureManger::getInstance()->getBoneRect("rash"); }
    eng::Rect neck() { return InjureManger::getInstance()->getBoneRect("neck"); }
    eng::Vec2 bottleTop() {
        eng::Sprite* bottle = rash()->getBottle();
        eng::Rect box(bottle->convertToWorldSpace(eng::Vec2::ZERO), bottle->getContentSize());
        return eng::Vec2(box.getMidX(), box.getMaxY() - 10);
    }
    bool bottleOpen() {
        return rash()->getBottle()->getTexture() == picture("content/game/bottle_open.png");
    }
    // Soaks the swab and dabs the rash away, all in one drag.
    void fadeTheRash() {
        IdoineTweezer* swab = rash()->getSwab();
        press(shelltest::worldCentre(swab));
        moveTo(aimAt(swab, bottleTop()), 6);
        const eng::Vec2 onRash = aimAt(swab, centreOf(rashArea()));
        moveTo(onRash, 6);
        for (int i = 0; i < 60 && rash()->getCollarColumn() == nullptr; ++i) {
            wiggle(onRash, 3, 1);
        }
        release();
    }
    ButtonSprite2* collar(int i) {
        eng::ui::ListView* column = rash()->getCollarColumn();
        eng::ui::Widget* item = column != nullptr ? column->getItem(i) : nullptr;
        return item != nullptr ? dynamic_cast<ButtonSprite2*>(item->getChildByTag(i)) : nullptr;
    }
    // A horizontal pull of collar i out of the column, held at `to` (not released).
    void pull(int i, const eng::Vec2& to) {
        const eng::Vec2 from = shelltest::worldCentre(collar(i));
        press(from);
        moveTo(from + eng::Vec2(-40, 0), 4);
        moveTo(to, 8);
    }
    eng::Sprite* necklace() {
        return dynamic_cast<eng::Sprite*>(m_screen->getChildByName("necklace"));
    }
};

class RashPetTest : public RashTest, public ::testing::WithParamInterface<ModelName> {};

TEST_P(RashPetTest, FadedRashThenACollarOnTheNeckEndsTheTreatmentOnce) {
    open(GetParam(), INJURE_RASH);
    RashTreatLayer* screen = rash();
    IdoineTweezer* swab = screen->getSwab();
    ASSERT_NE(swab, nullptr);
    eng::Sprite* rashPicture = screen->getRash();
    EXPECT_EQ(m_screen->getChildByName("rash"), rashPicture);
    EXPECT_EQ(rashPicture->getPosition(),
              eng::Vec2((rashArea().getMidX() + rashArea().getMaxX()) / 2,
                        (rashArea().getMidY() + rashArea().getMaxY()) / 2));
    EXPECT_EQ(rashPicture->getLocalZOrder(), 99);
    EXPECT_EQ(screen->getBottle()->getPosition(), CFVec2InDesignFrame(480, 160));
    EXPECT_FALSE(bottleOpen());
    // The swab starts higher on the tray than it rests after its first trip.
    EXPECT_EQ(swab->getPosition(), eng::Vec2(80, 320));
    EXPECT_EQ(swab->getStartLocation(), eng::Vec2(80, 200));

    // A dry swab on the rash does nothing; the pick-up sounds.
    press(shelltest::worldCentre(swab));
    EXPECT_EQ(effects(), std::vector<std::string>{"tools/woundplast_pick.mp3"});
    moveTo(aimAt(swab, centreOf(rashArea())), 6);
    wiggle(m_finger, 3, 10);
    EXPECT_EQ(swab->getCurrentTarget(), 0);
    EXPECT_EQ(rashPicture->getOpacity(), 255);
    // The bottle opens while the tip is over it and closes when it leaves.
    moveTo(aimAt(swab, bottleTop()), 6);
    EXPECT_TRUE(bottleOpen());
    EXPECT_EQ(swab->getTweezerStatus(), IdoineTweezer::IdoineTweezerStatusIodine);
    moveTo(m_finger + eng::Vec2(0, 150), 3);
    EXPECT_FALSE(bottleOpen());
    // Let go over the bottle: the swab goes home and the bottle closes with it.
    moveTo(aimAt(swab, bottleTop()), 3);
    EXPECT_TRUE(bottleOpen());
    release();
    EXPECT_FALSE(bottleOpen());
    driver->advance(0.3f);
    EXPECT_EQ(swab->getPosition(), eng::Vec2(80, 200));
    EXPECT_EQ(countSteps("bottle_opened"), 2);
    EXPECT_EQ(countSteps("bottle_closed"), 2);

    // Soaked, every dab fades the rash by five; the last one brings the column.
    fadeTheRash();
    EXPECT_EQ(rashPicture->getOpacity(), 0);
    const std::vector<Step> dabs = steps("rash_dabbed");
    ASSERT_EQ(dabs.size(), 50u);
    EXPECT_EQ(dabs[48].fields.value("opacity", -1), 10);
    EXPECT_EQ(dabs[49].fields.value("opacity", -1), 0);
    EXPECT_FALSE(swab->isVisible());
    EXPECT_FALSE(swab->getTouchable());
    eng::ui::ListView* column = screen->getCollarColumn();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getParent(), m_screen->m_pTray);
    EXPECT_EQ(column->getPosition(), eng::Vec2(55, 70));
    EXPECT_EQ(column->getContentSize(), eng::Size(90, SCREEN_SIZE.height));
    ASSERT_EQ(column->getItems().size(), 11u);
    for (int i = 0; i < 11; ++i) {
        ASSERT_NE(collar(i), nullptr) << i;
        EXPECT_EQ(collar(i)->getTexture(),
                  picture("content/necklet/icon/necklet_" + std::to_string(i) + ".png"));
    }
    EXPECT_EQ(m_cures, 0);

    // A collar dropped beside the neck is lost and its icon comes back.
    pull(2, centreOf(neck()) + eng::Vec2(0, -neck().size.height - 120));
    ASSERT_NE(screen->getSelTool(), nullptr);
    EXPECT_EQ(screen->getSelTool()->getLocalZOrder(), 200);
    EXPECT_EQ(screen->getSelTool()->getPosition(), m_finger);
    EXPECT_EQ(screen->getSelTool()->getTexture(), picture("content/necklet/necklet_2.png"));
    EXPECT_FALSE(collar(2)->isVisible());
    ASSERT_NE(m_screen->getChildByName("tiptag"), nullptr);
    EXPECT_EQ(m_screen->getChildByName("tiptag")->getPosition(), centreOf(neck()));
    release();
    EXPECT_EQ(screen->getSelTool(), nullptr);
    EXPECT_EQ(childrenAtDepth(m_screen, 200), 0);
    EXPECT_EQ(m_screen->getChildByName("tiptag"), nullptr);
    EXPECT_EQ(necklace(), nullptr);
    EXPECT_TRUE(collar(2)->isVisible());

    // On the neck: the collar settles there and the treatment ends 0.6 s later.
    pull(2, centreOf(neck()) + eng::Vec2(10, 5));
    release();
    ASSERT_NE(necklace(), nullptr);
    EXPECT_EQ(necklace()->getLocalZOrder(), 100);
    EXPECT_EQ(necklace()->getTexture(), picture("content/necklet/necklet_2.png"));
    EXPECT_EQ(childrenAtDepth(m_screen, 200), 0);
    driver->advance(0.35f);
    EXPECT_EQ(necklace()->getPosition(), centreOf(neck()));
    EXPECT_EQ(m_cures, 0);
    driver->advance(0.3f);
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(m_curedKinds, std::vector<int>{INJURE_RASH});
    EXPECT_EQ(m_screen->m_pTray, nullptr);
    ASSERT_NE(necklace(), nullptr);  // the collar stays on the pet
    const std::vector<Step> drops = steps("collar_dropped");
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_FALSE(drops[0].fields.value("on_neck", true));
    EXPECT_TRUE(drops[1].fields.value("on_neck", false));
    EXPECT_EQ(drops[1].fields.value("collar", -1), 2);
}

INSTANTIATE_TEST_SUITE_P(Pets, RashPetTest,
                         ::testing::Values(MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1),
                         [](const ::testing::TestParamInfo<ModelName>& info) {
                             return modelName(info.param);
                         });

// In the last 0.6 s a second collar on the neck only changes the picture, and a collar still
// in the hand when the treatment ends does not stay behind on the screen.
TEST_F(RashTest, CollarsInTheLastMomentsStartNoSecondEndingAndLeaveNothingBehind) {
    open(MODEL_DOG2, INJURE_RASH);
    fadeTheRash();
    ASSERT_NE(rash()->getCollarColumn(), nullptr);

    pull(0, centreOf(neck()));
    release();
    driver->advance(0.05f);
    pull(5, centreOf(neck()));
    release();
    EXPECT_EQ(necklace()->getTexture(), picture("content/necklet/necklet_5.png"));
    int necklaces = 0;
    for (eng::Node* child : m_screen->getChildren()) {
        necklaces += child->getName() == "necklace" ? 1 : 0;
    }
    EXPECT_EQ(necklaces, 1);
    // A third collar is still being dragged when the collar has settled.
    pull(3, centreOf(neck()) + eng::Vec2(-150, 0));
    ASSERT_NE(rash()->getSelTool(), nullptr);
    driver->advance(0.5f);
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(m_curedKinds.size(), 1u);
    EXPECT_EQ(countSteps("collar_settled"), 1);
    EXPECT_EQ(rash()->getSelTool(), nullptr);
    EXPECT_EQ(childrenAtDepth(m_screen, 200), 0);
    EXPECT_EQ(m_screen->getChildByName("tiptag"), nullptr);
    // The finger lifts on the neck after the end: nothing more happens.
    moveTo(centreOf(neck()), 4);
    release();
    driver->advance(1.0f);
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(necklace()->getTexture(), picture("content/necklet/necklet_5.png"));
}

// How a hand reaches the screen: the headless driver's finger, or SDL events from a mouse
// or a touch screen translated the way the window backend does.
enum class Hand { Finger, Mouse, TouchScreen };

struct GestureCase {
    Hand hand;
    const char* gesture;  // "tap", "scroll" or "pull"
    bool scrolls;
    bool pulls;
};

class CollarGestureTest : public RashTest, public ::testing::WithParamInterface<GestureCase> {
protected:
    void send(Hand hand, int phase, const eng::Vec2& world) {
        if (hand == Hand::Finger) {
            phase == 0 ? driver->touchDown(world)
                       : (phase == 1 ? driver->touchMove(world) : driver->touchUp(world));
            driver->stepFrame();
            return;
        }
#ifdef KV_TREAT_WITH_SDL
        const eng::Size frame = eng::Director::getInstance()->getView()->getFrameSize();
        const int w = static_cast<int>(frame.width);
        const int h = static_cast<int>(frame.height);
        m_sdl.setSizes(w, h, w, h);
        const eng::Vec2 f = driver->toFrame(world);
        SDL_Event e{};
        if (hand == Hand::Mouse) {
            if (phase == 1) {
                e.type = SDL_MOUSEMOTION;
                e.motion.which = 0;
                e.motion.state = SDL_BUTTON_LMASK;
                e.motion.x = static_cast<int>(f.x);
                e.motion.y = static_cast<int>(f.y);
            } else {
                e.type = phase == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.which = 0;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = static_cast<int>(f.x);
                e.button.y = static_cast<int>(f.y);
            }
        } else {
            e.type = phase == 0 ? SDL_FINGERDOWN : (phase == 1 ? SDL_FINGERMOTION : SDL_FINGERUP);
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 7;
            e.tfinger.x = f.x / frame.width;
            e.tfinger.y = f.y / frame.height;
        }
        eng::View* view = eng::Director::getInstance()->getView();
        for (const eng::SdlInputAction& a : m_sdl.translate(e)) {
            using Kind = eng::SdlInputAction::Kind;
            if (a.kind == Kind::TouchBegin) {
                view->handleTouchBegin(eng::SdlInput::kTouchId, a.x, a.y);
            } else if (a.kind == Kind::TouchMove) {
                view->handleTouchMove(eng::SdlInput::kTouchId, a.x, a.y);
            } else if (a.kind == Kind::TouchEnd) {
                view->handleTouchEnd(eng::SdlInput::kTouchId, a.x, a.y);
            }
        }
        driver->stepFrame();
#endif
    }
#ifdef KV_TREAT_WITH_SDL
    eng::SdlInput m_sdl;
#endif
};

TEST_P(CollarGestureTest, TapScrollAndPullAreToldApart) {
    const GestureCase c = GetParam();
#ifndef KV_TREAT_WITH_SDL
    if (c.hand != Hand::Finger) {
        GTEST_SKIP() << "built without the SDL window backend";
    }
#endif
    open(MODEL_CAT1, INJURE_RASH, 1920, 1080);
    fadeTheRash();
    eng::ui::ListView* column = rash()->getCollarColumn();
    ASSERT_NE(column, nullptr);
    driver->advance(0.5f);
    const eng::Vec2 scrolled = column->getInnerContainerPosition();
    const eng::Vec2 at = shelltest::worldCentre(collar(3));
    eng::Vec2 to = at + eng::Vec2(4, -3);  // a tap's wobble
    if (std::string(c.gesture) == "scroll") {
        to = at + eng::Vec2(12, 120);
    } else if (std::string(c.gesture) == "pull") {
        to = at + eng::Vec2(-200, 14);
    }
    send(c.hand, 0, at);
    for (int i = 1; i <= 12; ++i) {
        send(c.hand, 1, at + (to - at) * (static_cast<float>(i) / 12.0f));
    }
    const bool heldOut = rash()->getSelTool() != nullptr;
    send(c.hand, 2, to);
    driver->advance(0.5f);

    EXPECT_EQ(heldOut, c.pulls);
    EXPECT_EQ(countSteps("collar_pulled"), c.pulls ? 1 : 0);
    EXPECT_EQ(countSteps("collar_dropped"), c.pulls ? 1 : 0);
    EXPECT_EQ(column->getInnerContainerPosition().y != scrolled.y, c.scrolls);
    EXPECT_TRUE(collar(3)->isVisible());
    EXPECT_EQ(rash()->getSelTool(), nullptr);
    EXPECT_EQ(childrenAtDepth(m_screen, 200), 0);
    EXPECT_EQ(necklace(), nullptr);
}

std::vector<GestureCase> gestureCases() {
    std::vector<GestureCase> cases;
    for (Hand hand : {Hand::Finger, Hand::Mouse, Hand::TouchScreen}) {
        cases.push_back({hand, "tap", false, false});
        cases.push_back({hand, "scroll", true, false});
        cases.push_back({hand, "pull", false, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Hands, CollarGestureTest, ::testing::ValuesIn(gestureCases()),
                         [](const ::testing::TestParamInfo<GestureCase>& info) {
                             const char* hand = info.param.hand == Hand::Finger  ? "Finger"
                                                : info.param.hand == Hand::Mouse ? "Mouse"
                                                                                 : "TouchScreen";
                             return std::string(hand) + "_" + info.param.gesture;
                         });

}  // namespace
}  // namespace treattest
