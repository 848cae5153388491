// Every layout on the devices the game meets, drawn through the engine over its screen's
// background (and the few pictures the screen places itself) into
// <build>/tests/resources/layouts/screenshots/<layout>_<width>x<height>.png for review.
// Each visible button must lie fully on the screen, at least a finger's margin from its
// edges, and the dialog's longest message must stay inside its box.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UI.h"

using namespace eng;

namespace {

struct Device {
    int width;
    int height;
};

// 3:2, the 16:9 of older and newer phones, 4:3 tablets.
const Device kDevices[] = {{960, 640}, {1136, 640}, {1920, 1080}, {2048, 1536}};

// A picture the screen places itself, at a point of the centred design frame.
struct ScreenPicture {
    const char* file;
    Vec2 designPoint;
    int z = 100;
    float scale = 1.f;
    float rotation = 0.f;
};

struct Screen {
    const char* name;
    const char* layout;
    const char* background;
    std::vector<ScreenPicture> pictures;
    const char* under = nullptr;  // a layout shown beneath (the dialog's screen)
};

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"home",
         "config/home.json",
         "content/bg/bg_home.jpg",
         {{"config/studio_ui/home/home_play_2.png", {480, 222}},
          {"config/studio_ui/home/home_play_1.png", {480, 222}}}},
        {"select", "config/select.json", "content/bg/bg.jpg", {}},
        {"game", "config/game.json", "content/bg/bg_game.jpg", {}},
        {"dressup", "config/dressup.json", "content/bg/bg_dress.jpg", {}},
        // The dress-up photo lies under the background's window, tilted.
        {"design",
         "config/design.json",
         "content/share/share_bg.png",
         {{"content/bg/bg_dress.jpg", {386, 293}, -1, 0.623f, -32.f},
          {"content/share/1.png", {480, 320}}}},
        {"popup",
         "config/popup.json",
         "content/bg/bg_home.jpg",
         {{"config/studio_ui/home/home_play_1.png", {480, 222}}},
         "config/home.json"},
    };
    return all;
}

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

// The longest message any screen puts into the dialog.
const char* kLongestMessage =
    " Are you sure you want to return to the main menu? Your current progress will be lost. ";

// A widget's rectangle in world coordinates.
Rect worldRect(Node* w) {
    Size s = w->getContentSize();
    Vec2 corners[] = {w->convertToWorldSpace(Vec2(0, 0)), w->convertToWorldSpace(Vec2(s.width, 0)),
                      w->convertToWorldSpace(Vec2(0, s.height)),
                      w->convertToWorldSpace(Vec2(s.width, s.height))};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

// Visible buttons and check boxes; of a page view only the page on show.
void collectButtons(ui::Widget* w, std::vector<ui::Widget*>& out) {
    if (!w->isVisible()) {
        return;
    }
    if (dynamic_cast<ui::Button*>(w) || dynamic_cast<ui::CheckBox*>(w)) {
        out.push_back(w);
    }
    if (auto* pages = dynamic_cast<ui::PageView*>(w)) {
        if (!pages->getPages().empty()) {
            collectButtons(pages->getPages()[pages->getCurPageIndex()], out);
        }
        return;
    }
    for (ui::Widget* child : w->getWidgetChildren()) {
        collectButtons(child, out);
    }
}

class LayoutScreenshots : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setSearchPaths({KV_RESOURCES_DIR "/res-normal"});
        Log::setSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::WARNING) {
                complaints.push_back(line);
            }
        });
        std::filesystem::create_directories(KV_SCREENSHOT_DIR);
    }
    void TearDown() override {
        Log::setSink(nullptr);
        Director::getInstance()->reset();
        AutoreleasePool::getInstance()->clear();
    }

    // The device's view as start-up sets it: the whole frame in design units.
    static Size emulate(const Device& d) {
        Director::getInstance()->reset();
        float scale = std::min(d.width / 960.f, d.height / 640.f);
        Size screen(d.width / scale, d.height / scale);
        View* view = Director::getInstance()->getView();
        view->setFrameSize(float(d.width), float(d.height));
        view->setDesignResolutionSize(screen.width, screen.height, ResolutionPolicy::NO_BORDER);
        return screen;
    }

    std::vector<std::string> complaints;
};

TEST_P(LayoutScreenshots, ButtonsStayOnEveryScreen) {
    const Screen& s = GetParam();
    for (const Device& d : kDevices) {
        SCOPED_TRACE(testing::Message() << s.name << " at " << d.width << " x " << d.height);
        Size screen = emulate(d);
        Vec2 offset((screen.width - 960.f) / 2, (screen.height - 640.f) / 2);
        Scene* scene = Scene::create();

        Sprite* bg = Sprite::create(s.background);
        ASSERT_NE(bg, nullptr);
        bg->setPosition(Vec2(screen.width / 2, screen.height / 2));
        scene->addChild(bg, 0);
        for (const ScreenPicture& p : s.pictures) {
            Sprite* sprite = Sprite::create(p.file);
            ASSERT_NE(sprite, nullptr) << p.file;
            sprite->setPosition(p.designPoint + offset);
            sprite->setScale(p.scale);
            sprite->setRotation(p.rotation);
            scene->addChild(sprite, p.z);
        }
        if (s.under) {
            ui::Widget* under = GUIReader::getInstance()->widgetFromJsonFile(s.under);
            ASSERT_NE(under, nullptr);
            scene->addChild(under, 200);
        }

        ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile(s.layout);
        ASSERT_NE(root, nullptr);
        if (std::string(s.name) == "popup") {
            // As the dialog places it: centred on the screen, with the longest message.
            root->setAnchorPoint(Vec2(0.5f, 0.5f));
            root->setPosition(Vec2(screen.width / 2, screen.height / 2));
            ui::Helper::seekWidgetByName<ui::Text>(root, "text")->setString(kLongestMessage);
            scene->addChild(root, 9909);
        } else {
            // Shown while a picker is open; seen here to check it sits beside the buttons.
            if (ui::Widget* box = ui::Helper::seekWidgetByName(root, "dressup_box_sub")) {
                box->setVisible(true);
            }
            scene->addChild(root, 200);
        }

        Director::getInstance()->runWithScene(scene);
        CairoRenderer renderer;
        renderer.setFrameFromView();
        renderer.attachToDirector();
        Director::getInstance()->step(1.f / 60.f);
        std::string png = std::string(KV_SCREENSHOT_DIR) + "/" + s.name + "_" +
                          std::to_string(d.width) + "x" + std::to_string(d.height) + ".png";
        EXPECT_TRUE(renderer.saveFrame(png)) << png;
        renderer.detachFromDirector();
        EXPECT_TRUE(complaints.empty()) << complaints.front();

        // A finger's margin inside the visible screen.
        const Rect safe(20, 20, screen.width - 40, screen.height - 40);
        std::vector<ui::Widget*> buttons;
        collectButtons(root, buttons);
        EXPECT_FALSE(buttons.empty());
        for (ui::Widget* b : buttons) {
            Rect r = worldRect(b);
            EXPECT_TRUE(inside(r, safe))
                << b->getName() << " at " << r.origin.x << ", " << r.origin.y << " size "
                << r.size.width << " x " << r.size.height;
        }
        // Two buttons on top of each other would take each other's touches.
        for (size_t i = 0; i < buttons.size(); ++i) {
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                EXPECT_FALSE(worldRect(buttons[i]).intersectsRect(worldRect(buttons[j])))
                    << buttons[i]->getName() << " overlaps " << buttons[j]->getName();
            }
        }
        // The dialog's message, wrapped to the text's width, fits its area, and the area lies
        // on the box it is printed on.
        if (auto* text = ui::Helper::seekWidgetByName<ui::Text>(root, "text")) {
            ui::Widget* box = text->getWidgetParent();
            ASSERT_NE(box, nullptr);
            Size area = text->getTextAreaSize();
            Label* block = Label::createWithTTF(text->getString(), text->getFontName(),
                                                text->getFontSize(), Size(area.width, 0));
            ASSERT_NE(block, nullptr);
            EXPECT_LE(block->getContentSize().height, area.height);
            EXPECT_GE(block->getLineCount(), 2) << "the longest message is wrapped";
            EXPECT_TRUE(inside(worldRect(text), worldRect(box)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllScreens, LayoutScreenshots, ::testing::ValuesIn(screens()),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
