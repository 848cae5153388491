// Pictures of every treatment screen at its telling moments, at two window sizes, written
// into the build tree for a person to look at, each checked where it matters.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "Classes/layers/FeverTreatLayer.h"
#include "Classes/layers/HalitosisTreatLayer.h"
#include "Classes/layers/LouseTreatLayer.h"
#include "Classes/layers/RashTreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/ButtonSprite2.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/render/Image.h"
#include "engine/ui/UI.h"
#include "tests/support/ScreenshotTool.h"
#include "tests/game/treatments/TreatmentFixture.h"

#ifndef KV_TREAT_SCREENSHOT_DIR
// Fallback when the build defines no directory; being relative, it is resolved from the directory
// the test runs in.
#define KV_TREAT_SCREENSHOT_DIR "screenshots"
#endif

namespace treattest {
namespace {

// The germs on the teeth: bright green (they darken as the brush wipes them away).
bool isGerm(int r, int g, int b) {
    // Green alone is not enough: (200, 220, 90) fails on its red, so pale and yellowish pixels are
    // not counted.
    return g > 160 && r < 140 && b < 140;
}
// The lice: brown.
bool isLouse(int r, int g, int b) {
    // The gap between red and green keeps greyish fur out: (120, 80, 50) passes as 120 > 100,
    // while (100, 85, 50) fails as 100 < 105.
    return r > 80 && r < 180 && g > 40 && g < 120 && b < 90 && r > g + 20;
}

class TreatScreenshotTest : public TreatmentTest, public ::testing::WithParamInterface<eng::Size> {
protected:
    // Takes no picture itself; it opens the screen and readies m_shots, which shoot() needs.
    void openAndShoot(ModelName model, int kind) {
        const eng::Size frame = GetParam();
        open(model, kind, frame.width, frame.height);
        m_shots = std::make_unique<shelltest::ScreenshotTool>(*driver, KV_TREAT_SCREENSHOT_DIR);
    }
    void shoot(const std::string& what) {
        const eng::Size frame = GetParam();
        // The frame size in the name, as in "fever_marker_1136x640", keeps one window size from
        // overwriting the other's pictures.
        const std::string name = what + "_" + std::to_string(static_cast<int>(frame.width)) + "x" +
                                 std::to_string(static_cast<int>(frame.height));
        ASSERT_TRUE(m_shots->shoot(name)) << name;
        // Keeps the pixels for share(), which reads this frame and not the live screen, so each
        // measurement needs a shot just before it.
        m_frame.reset(m_shots->grab());
        ASSERT_TRUE(m_frame && m_frame->getWidth() == static_cast<int>(frame.width));
    }
    // Share of the last shot's pixels inside `box` (world units) for which `match` holds.
    double share(const eng::Rect& box, bool (*match)(int r, int g, int b)) const {
        const eng::Vec2 a = driver->toFrame(box.origin);
        const eng::Vec2 b =
            driver->toFrame(box.origin + eng::Vec2(box.size.width, box.size.height));
        // The min and max put the corners in order even if the frame's y axis runs against the
        // world's, and the clamping keeps getPixel() inside the image: a box starting at x = -20
        // is read from 0.
        const int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x)));
        const int x1 = std::min(m_frame->getWidth(), static_cast<int>(std::max(a.x, b.x)));
        const int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y)));
        const int y1 = std::min(m_frame->getHeight(), static_cast<int>(std::max(a.y, b.y)));
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = m_frame->getPixel(x, y);
                // Red sits in the top byte and the lowest byte is ignored: 0xC8643CFF is tested as
                // (200, 100, 60).
                hits += match(static_cast<int>(p >> 24), (p >> 16) & 0xff, (p >> 8) & 0xff);
                ++all;
            }
        }
        // A box with no pixels in the frame gives 0.0 instead of a division by zero.
        return all > 0 ? static_cast<double>(hits) / all : 0.0;
    }
    // Images are handed back through release(), so the default deleter of unique_ptr would not do.
    struct Release {
        void operator()(eng::Image* image) const {
            if (image != nullptr) {
                image->release();
            }
        }
    };
    std::unique_ptr<eng::Image, Release> m_frame;
    eng::Rect area(const char* name) { return InjureManger::getInstance()->getBoneRect(name); }
    eng::Vec2 bottleTop(eng::Sprite* bottle) {
        eng::Rect box(bottle->convertToWorldSpace(eng::Vec2::ZERO), bottle->getContentSize());
        return eng::Vec2(box.getMidX(), box.getMaxY() - 10);
    }
    // The image and the tool go before the base class tears down, since the tool was built on the
    // fixture's driver.
    void TearDown() override {
        m_frame.reset();
        m_shots.reset();
        TreatmentTest::TearDown();
    }
    std::unique_ptr<shelltest::ScreenshotTool> m_shots;
};

TEST_P(TreatScreenshotTest, Fever) {
    openAndShoot(MODEL_DOG1, INJURE_FEVER);
    auto* screen = static_cast<FeverTreatLayer*>(m_screen);
    kids::KDTargetRectSprite* syringe = screen->getSyringe();
    press(shelltest::worldCentre(syringe));
    // Held 60 right of and 40 above the target's centre, so the picture is taken with the syringe
    // still in the hand.
    moveTo(aimAt(syringe, centreOf(area("dazhen")) + eng::Vec2(60, 40)), 8);
    shoot("fever_marker");
    moveTo(aimAt(syringe, centreOf(area("dazhen"))), 3);
    release();
    driver->advance(1.2f);
    shoot("fever_injection");
    // The cure is expected within 2.7 s of the release, 1.2 s before the picture and 1.5 s after
    // it.
    driver->advance(1.5f);
    EXPECT_EQ(m_cures, 1);  // the wider screens place everything alike
}

TEST_P(TreatScreenshotTest, Breath) {
    openAndShoot(MODEL_DOG2, INJURE_HALITOSIS);
    auto* screen = static_cast<HalitosisTreatLayer*>(m_screen);
    shoot("breath_start");
    kids::KDTargetRectSprite* brush = screen->getToothbrush();
    eng::Sprite* stain = screen->getStain();
    const eng::Rect r(stain->convertToWorldSpace(eng::Vec2::ZERO), stain->getContentSize());
    // The lower half of the mouth, where the brush does not come.
    const eng::Rect lower(r.origin, eng::Size(r.size.width, r.size.height / 2));
    EXPECT_GT(share(lower, isGerm), 0.01) << "green germs on the teeth";
    const eng::Size& size = brush->getContentSize();
    // Half the brush's size right and up from the stain's middle: a brush held by its centre then
    // has its lower left corner on that middle.
    const eng::Vec2 onStains =
        eng::Vec2(r.getMidX(), r.getMidY()) + eng::Vec2(size.width / 2, size.height / 2);
    press(shelltest::worldCentre(brush));
    moveTo(onStains, 4);
    wiggle(onStains, 10, 24);
    shoot("breath_brushing");
    EXPECT_LT(share(lower, isGerm), 0.005) << "brushed away";
    release();
}

TEST_P(TreatScreenshotTest, Lice) {
    openAndShoot(MODEL_CAT1, INJURE_LOUSE);
    auto* screen = static_cast<LouseTreatLayer*>(m_screen);
    shoot("lice_start");
    EXPECT_GT(share(area("insects"), isLouse), 0.03) << "the lice in the fur";
    dragTo(shelltest::worldCentre(screen->getTweezers()),
           aimAt(screen->getTweezers(), centreOf(area("insects"))), 6);
    // 0.8 s after the release falls inside the picking loop; the further 1.5 s below makes 2.3 s,
    // when the loop is over and dabs begin to count.
    driver->advance(0.8f);
    shoot("lice_picking");
    driver->advance(1.5f);
    IdoineTweezer* swab = screen->getSwab();
    press(shelltest::worldCentre(swab));
    moveTo(aimAt(swab, bottleTop(screen->getBottle())), 6);
    moveTo(aimAt(swab, centreOf(area("insects"))), 6);
    // Twenty steps stay well short of the fifty dabs that end the treatment, so the swab and the
    // tray are still there for the picture.
    wiggle(m_finger, 3, 20);
    shoot("lice_dabbing");
    EXPECT_LT(share(area("insects"), isLouse), 0.01) << "every louse picked off";
    release();
}

TEST_P(TreatScreenshotTest, Rash) {
    openAndShoot(MODEL_CAT2, INJURE_RASH);
    auto* screen = static_cast<RashTreatLayer*>(m_screen);
    IdoineTweezer* swab = screen->getSwab();
    press(shelltest::worldCentre(swab));
    moveTo(aimAt(swab, bottleTop(screen->getBottle())), 6);
    shoot("rash_bottle");
    const eng::Vec2 onRash = aimAt(swab, centreOf(area("rash")));
    moveTo(onRash, 6);
    // Dabs one step at a time and stops as soon as the column appears; the limit of 60 leaves room
    // for the fifty dabs needed and ends the loop if the rash never fades.
    for (int i = 0; i < 60 && screen->getCollarColumn() == nullptr; ++i) {
        wiggle(onRash, 3, 1);
    }
    release();
    driver->advance(0.5f);
    shoot("rash_collars");
    // Each icon is tagged with its own index in the column, hence the 4 twice.
    auto* icon =
        dynamic_cast<ButtonSprite2*>(screen->getCollarColumn()->getItem(4)->getChildByTag(4));
    ASSERT_NE(icon, nullptr);
    const eng::Vec2 from = shelltest::worldCentre(icon);
    press(from);
    // The sideways start makes this a pull; a mostly vertical move would scroll the column
    // instead.
    moveTo(from + eng::Vec2(-40, 0), 4);
    const eng::Rect neck = area("neck");
    moveTo(centreOf(neck) + eng::Vec2(90, -60), 8);
    shoot("rash_collar_pulled");
    moveTo(centreOf(neck), 4);
    release();
    // Longer than the 0.6 s a collar takes to settle on the neck and end the treatment.
    driver->advance(1.0f);
    shoot("rash_done");
    EXPECT_EQ(m_cures, 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, TreatScreenshotTest,
                         ::testing::Values(eng::Size(1136, 640), eng::Size(1920, 1080)),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sizes are cut to whole numbers and joined by an x, as in 1136x640.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace treattest
