// What belongs to the top of a screen hangs from the visible top edge at every frame shape,
// built there or resized there: the dress-up's curtain rail spans the width with the bunting
// pinned under it, both behind the pet; the pet selection's bunting keeps its distance to the
// top, between the top corner buttons and above the cards.
#include <cmath>

#include "Classes/DesignSpace.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/model/ModelLayer.h"
#include "engine/ui/UI.h"
#include "tests/game/dress/DressFixture.h"

namespace dresstest {
namespace {

eng::Rect worldBox(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x),
                     std::fabs(b.y - a.y));
}

struct Frame {
    float width, height;
};

// Wide, very wide, wider than the pictures, 4:3, square, tall and taller than the backgrounds.
const Frame kFrames[] = {{1136, 640},  {1920, 1080}, {2400, 1100}, {2560, 900},
                         {2048, 1536}, {1024, 1024}, {800, 1280},  {720, 1600}};

std::string tag(const Frame& f) {
    return std::to_string(static_cast<int>(f.width)) + "x" +
           std::to_string(static_cast<int>(f.height));
}

class TopDecorationsTest : public DressTest {
protected:
    void resizeTo(const Frame& f) {
        eng::Director::getInstance()->getView()->setFrameSize(f.width, f.height);
        app->onFrameResized();
        driver->stepFrame();
    }
    // Every frame as the screen is built, then resized from there to the next frame.
    template <typename Open, typename Check>
    void everyShape(Open open, Check check) {
        const int count = static_cast<int>(std::size(kFrames));
        for (int i = 0; i < count; ++i) {
            const Frame& f = kFrames[i];
            const Frame& next = kFrames[(i + 1) % count];
            launch(f.width, f.height);
            eng::Node* screen = open();
            ASSERT_NE(screen, nullptr);
            {
                SCOPED_TRACE("built at " + tag(f));
                check(screen);
            }
            resizeTo(next);
            SCOPED_TRACE("resized from " + tag(f) + " to " + tag(next));
            check(screen);
        }
    }
};

TEST_F(TopDecorationsTest, TheDressUpRailAndBuntingHangFromTheTopAcrossTheWidth) {
    everyShape([this] { return openDress(MODEL_CAT2); },
               [](eng::Node* node) {
                   auto* dress = static_cast<DressLayer*>(node);
                   eng::Node* rail = dress->getChildByName(DressLayer::kRailName);
                   eng::Node* bunting = dress->getChildByName(DressLayer::kBuntingName);
                   ASSERT_TRUE(rail != nullptr && bunting != nullptr);
                   const eng::Rect r = worldBox(rail);
                   const eng::Rect b = worldBox(bunting);
                   EXPECT_NEAR(r.getMaxY(), SCREEN_SIZE.height, 0.5f) << "the rail's top edge";
                   for (const eng::Rect& box : {r, b}) {
                       EXPECT_LE(box.getMinX(), 0.5f);
                       EXPECT_GE(box.getMaxX(), SCREEN_SIZE.width - 0.5f);
                   }
                   // Pinned to the rail's lower part, hanging below it.
                   EXPECT_LT(b.getMaxY(), r.getMidY());
                   EXPECT_GT(b.getMaxY(), r.getMinY());
                   EXPECT_LT(b.getMinY(), r.getMinY());
                   // Flat on the wall: the pet and what it wears go in front.
                   const int pet = dress->getModelLayer()->getLocalZOrder();
                   EXPECT_LT(rail->getLocalZOrder(), pet);
                   EXPECT_LT(bunting->getLocalZOrder(), pet);
                   EXPECT_GT(rail->getLocalZOrder(), dress->getBackground()->getLocalZOrder());
               });
}

TEST_F(TopDecorationsTest, TheSelectionBuntingKeepsToTheTopBetweenTheCornerButtons) {
    everyShape(
        [this]() -> eng::Node* {
            SelectLayer* select = SelectLayer::create();
            if (select != nullptr) {
                eng::Director::getInstance()->replaceScene(select->createScene());
                driver->advance(1.0f);  // the cards have dropped in
            }
            return select;
        },
        [](eng::Node* node) {
            auto* select = static_cast<SelectLayer*>(node);
            eng::Node* bunting = select->getChildByName(SelectLayer::kBuntingName);
            eng::Node* home =
                eng::ui::Helper::seekWidgetByName(select->getSelectRoot(), "public_btn_home");
            eng::Node* music =
                eng::ui::Helper::seekWidgetByName(select->getSelectRoot(), "public_btn_music");
            ASSERT_TRUE(bunting != nullptr && home != nullptr && music != nullptr);
            const eng::Rect b = worldBox(bunting);
            EXPECT_NEAR(b.getMaxY(), SCREEN_SIZE.height - 30.0f, 0.5f);
            EXPECT_GT(b.getMinX(), worldBox(home).getMaxX());
            EXPECT_LT(b.getMaxX(), worldBox(music).getMinX());
            for (int i = 0; i < 4; ++i) {
                const eng::Rect card = worldBox(select->getPetButton(i));
                EXPECT_GT(b.getMinY(), card.getMaxY()) << "over card " << i;
            }
        });
}

}  // namespace
}  // namespace dresstest
