/*
 * Feeds JSON layouts to the GUI reader and checks the widget tree that comes back, or the null and
 * the single log line that a refused layout gives. Whole layouts come from files, while the cases
 * about screen fitting, missing pictures and deep nesting build their text in place. The log lines
 * collected in logLines are as much a part of the contract as the widgets: none for a good layout,
 * one for a bad one. Layouts that fit the screen are also refitted after the screen changes, and
 * must end up as if freshly loaded.
 */
#include "UiTestHarness.h"

using namespace eng;
using uitest::UiTest;

namespace {

class LayoutReaderTest : public UiTest {};

TEST_F(LayoutReaderTest, BuildsEveryKindWithItsKeys) {
    ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile("layout_valid.json");
    ASSERT_NE(root, nullptr);
    // The message is built only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(logLines.empty()) << logLines.front();

    auto* panel = dynamic_cast<ui::Layout*>(root);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getName(), "root");
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_EQ(panel->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    // Colour and opacity are separate properties, so the 128 below does not show up in the colour.
    EXPECT_EQ(panel->getBackGroundColor(), Color3B(0x10, 0x20, 0x30));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 128);
    EXPECT_EQ(panel->getAnchorPoint(), Vec2::ZERO);

    auto* inner = ui::Helper::seekWidgetByName<ui::Layout>(root, "inner");
    // Lookups are asserted before use: a missing widget then ends the test with a clear failure
    // instead of a crash.
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isClippingEnabled());
    EXPECT_FALSE(inner->isTouchEnabled());
    ASSERT_NE(inner->getBackGroundImageRenderer(), nullptr);
    EXPECT_EQ(inner->getBackGroundImageRenderer()->getContentSize(), Size(300, 200));

    // Three levels down, placed in its own parent's space.
    auto* button = ui::Helper::seekWidgetByName<ui::Button>(root, "btn_a");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), inner);
    EXPECT_EQ(button->getTag(), 11);
    EXPECT_EQ(button->getLocalZOrder(), 3);
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    EXPECT_EQ(button->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(button->getTitleText(), "OK");
    EXPECT_TRUE(button->isTouchEnabled());
    // Asks for the world position of the button's anchor point. The offsets of the three levels
    // add up to (160, 180), which holds only if each position is read relative to its parent.
    EXPECT_EQ(button->convertToWorldSpaceAR(Vec2::ZERO), Vec2(10 + 50 + 100, 20 + 60 + 100));

    auto* check = ui::Helper::seekWidgetByName<ui::CheckBox>(root, "check");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isSelected());
    EXPECT_TRUE(check->isTickShown());

    auto* text = ui::Helper::seekWidgetByName<ui::Text>(root, "text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "hello");
    EXPECT_EQ(text->getContentSize(), Size(120, 40));
    EXPECT_EQ(text->getTextColor(), Color4B(255, 0, 0, 255));

    auto* pages = ui::Helper::seekWidgetByName<ui::PageView>(root, "pages");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getPages().size(), 2u);
    EXPECT_EQ(pages->getPages()[1]->getContentSize(), Size(400, 300));
    // Pages stand side by side, so the second starts one page width, 400, to the right.
    EXPECT_EQ(pages->getPages()[1]->getPosition(), Vec2(400, 0));
    EXPECT_NE(ui::Helper::seekWidgetByName<ui::Button>(root, "page_btn_2"), nullptr);

    auto* slider = ui::Helper::seekWidgetByName<ui::Slider>(root, "slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getPercent(), 30);
    EXPECT_EQ(slider->getContentSize(), Size(100, 10));

    auto* image = ui::Helper::seekWidgetByName<ui::ImageView>(root, "image");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisible());
    // The two scales differ, so a reader that applied one of them to both axes would be caught.
    EXPECT_EQ(image->getScaleX(), 2.f);
    EXPECT_EQ(image->getScaleY(), 1.f);
    EXPECT_EQ(image->getRotation(), 90.f);
    EXPECT_EQ(image->getOpacity(), 100);
    EXPECT_EQ(image->getColor(), Color3B(0, 255, 0));

    auto* list = ui::Helper::seekWidgetByName<ui::ListView>(root, "list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    // Items from the top down with a 5 unit gap; the list grows to fit them.
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 65));
    // Positions are the items' centres. Two items 30 high and the gap make 30 + 5 + 30 = 65, so
    // the first centre is at 65 - 15 = 50 and the second at 15.
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(50, 65 - 15));
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(50, 15));

    auto* scroll = ui::Helper::seekWidgetByName<ui::ScrollView>(root, "scroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->isBounceEnabled());
    // An inner area 400 high in a view 100 high shows its top when its origin is at 100 - 400 =
    // -300, as checked next.
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(100, 400));
    // The top of the inner area is shown first.
    EXPECT_EQ(scroll->getInnerContainerPosition(), Vec2(0, -300));
    auto* scrolled = ui::Helper::seekWidgetByName(root, "scroll_btn");
    ASSERT_NE(scrolled, nullptr);
    // Children of a scroll view belong in the inner container; anywhere else they would not move
    // when it scrolls.
    EXPECT_EQ(scrolled->getParent(), scroll->getInnerContainer());
}

// Each file breaks one rule, and the reader must answer with null instead of a half-built tree.
// Many reasons start with the path to the faulty widget, counted from 0: root/children[0]/pages[0]
// is the first page of the root's first child. A reworded message in the reader needs its row here
// changed as well.
TEST_F(LayoutReaderTest, BadFilesGiveNullAndOneLineNamingTheFile) {
    struct Case {
        const char* file;
        const char* reason;  // part of the log line
    };
    const Case cases[] = {
        {"bad/missing.json", "not found"},
        {"bad/empty.json", "not valid JSON"},
        {"bad/not_json.json", "not valid JSON"},
        {"bad/not_object.json", "one JSON object"},
        {"bad/no_format.json", "missing \"format\""},
        {"bad/format_2.json", "unsupported \"format\" 2"},
        {"bad/format_string.json", "unsupported \"format\""},
        {"bad/no_root.json", "missing \"root\""},
        {"bad/unknown_kind.json", "root/children[0]: unknown kind \"Gizmo\""},
        {"bad/no_kind.json", "root/children[0]: missing \"kind\""},
        {"bad/short_size.json", "\"size\" must be an array of 2 numbers"},
        {"bad/position_text.json", "root/children[0]: key \"position\""},
        {"bad/bad_colour.json", "\"backgroundColor\" must be a colour"},
        {"bad/opacity_range.json", "\"opacity\" must be an integer from 0 to 255"},
        {"bad/percent_range.json", "\"percent\" must be an integer from 0 to 100"},
        {"bad/pageview_children.json", "takes \"pages\", not \"children\""},
        {"bad/list_both.json", "\"direction\" must be \"vertical\" or \"horizontal\""},
        {"bad/children_object.json", "\"children\" must be an array of widgets"},
        {"bad/page_not_widget.json", "root/children[0]/pages[0]: a widget must be an object"},
        {"bad/fit_word.json", "root: key \"fit\" must be \"screen\""},
        {"bad/fit_child.json", "root/children[0]: only the root may have \"fit\""},
        {"bad/fit_no_size.json", "root: \"fit\" needs the \"size\""},
        {"bad/fit_pageview.json", "root: \"fit\" needs a Widget or Panel root"},
        {"bad/dock_no_fit.json", "root/children[0]: \"dock\" is only for children of a root"},
        {"bad/dock_word.json", "root/children[0]: key \"dock\" must be"},
        {"bad/dock_swapped.json", "root/children[0]: key \"dock\" must be"},
        {"bad/dock_string.json", "root/children[0]: key \"dock\" must be"},
        {"bad/dock_grandchild.json", "root/children[0]/children[0]: \"dock\" is only for"},
        {"bad/stretch_text.json", "root/children[0]: key \"stretch\" must be true or false"},
        {"bad/dock_and_stretch.json", "\"dock\" and \"stretch\" exclude each other"},
        // Numbers out of any sane range are refused before they cost time or memory.
        {"bad/font_size_huge.json", "root/children[0]: key \"fontSize\" must be a number from 1"},
        {"bad/title_font_size_huge.json", "key \"titleFontSize\" must be a number from 1"},
        {"bad/position_far.json", "key \"position\" must be an array of 2 numbers from"},
        {"bad/size_huge.json", "root: key \"size\" must be an array of 2 numbers from 0"},
        {"bad/area_negative.json", "key \"area\" must be an array of 2 numbers from 0"},
        {"bad/tag_wide.json", "root: key \"tag\" must be a 32-bit integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The lines pile up over the loop, so they are cleared for the count of one to belong to
        // this file.
        logLines.clear();
        EXPECT_EQ(GUIReader::getInstance()->widgetFromJsonFile(c.file), nullptr);
        ASSERT_EQ(logLines.size(), 1u);
        // The line has to say which file is at fault and why; the two are looked for separately,
        // so their order does not matter.
        EXPECT_NE(logLines[0].find(c.file), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find(c.reason), std::string::npos) << logLines[0];
    }
}

// A root with "fit": "screen" takes the visible size; its children keep the design frame
// centred, or their distance to the edges they dock to, or cover the screen when stretched.
TEST_F(LayoutReaderTest, FitScreenCentresOrDocksTheRootsChildren) {
    // The design frame is 960 x 640. The children cover plain centring, docking to a corner or to
    // one edge, and stretching with a corner anchor, a centred anchor and pages.
    const char* layout = R"({"format": 1, "root": {
        "kind": "Panel", "name": "root", "size": [960, 640], "fit": "screen", "children": [
          {"kind": "Widget", "name": "middle", "position": [480, 320],
           "children": [{"kind": "Widget", "name": "inside", "position": [10, 20]}]},
          {"kind": "Button", "name": "top_right", "size": [80, 80], "position": [900, 600],
           "dock": ["right", "top"]},
          {"kind": "Button", "name": "bottom_left", "size": [80, 80], "position": [60, 40],
           "dock": ["left", "bottom"]},
          {"kind": "Button", "name": "left_middle", "size": [80, 80], "position": [60, 320],
           "dock": ["left", "center"]},
          {"kind": "Button", "name": "bottom_middle", "size": [80, 80], "position": [480, 40],
           "dock": ["center", "bottom"]},
          {"kind": "Panel", "name": "cover", "size": [960, 640], "stretch": true},
          {"kind": "Panel", "name": "cover_centred", "anchor": [0.5, 0.5], "stretch": true},
          {"kind": "PageView", "name": "pages", "size": [960, 640], "stretch": true, "pages": [
            {"kind": "Panel", "name": "page_1",
             "children": [{"kind": "Button", "name": "pet", "size": [80, 80], "position": [268, 288]}]},
            {"kind": "Panel", "name": "page_2"}]}
        ]}})";
    struct Case {
        Size visible;
        // Expected positions are in the parent's space, except pet, which is compared in world
        // space because it lies inside a page.
        Vec2 middle, topRight, bottomLeft, leftMiddle, bottomMiddle, coverCentred, pet;
    };
    // At 1136 x 640 the screen is 176 wider, so centred children move by half of that: 480 becomes
    // 568 and pet's 268 becomes 356. A right dock keeps its 60 to the edge, 1136 - 60 = 1076, and
    // a left dock stays at 60. At 960 x 720 the extra 80 is in height: 320 becomes 360, and the
    // top dock moves by the full 80 from 600 to 680.
    const Case cases[] = {
        {{960, 640},
         {480, 320},
         {900, 600},
         {60, 40},
         {60, 320},
         {480, 40},
         {480, 320},
         {268, 288}},
        {{1136, 640},
         {568, 320},
         {1076, 600},
         {60, 40},
         {60, 320},
         {568, 40},
         {568, 320},
         {356, 288}},
        {{960, 720},
         {480, 360},
         {900, 680},
         {60, 40},
         {60, 360},
         {480, 40},
         {480, 360},
         {268, 328}},
    };
    auto* view = Director::getInstance()->getView();
    // Frame and design size are set alike, so the scale is 1 and the visible size is exactly the
    // one asked for.
    auto setVisible = [view](const Size& visible) {
        view->setFrameSize(visible.width, visible.height);
        view->setDesignResolutionSize(visible.width, visible.height, ResolutionPolicy::NO_BORDER);
    };
    // Shared by fresh loads and refits, so both are held to the same numbers. The ASSERT inside
    // leaves only this lambda, not the test.
    auto expectFitted = [](ui::Widget* root, const Case& c) {
        EXPECT_EQ(root->getContentSize(), c.visible);
        EXPECT_EQ(ui::Helper::seekWidgetByName(root, "middle")->getPosition(), c.middle);
        // Grandchildren move with their parent, not on their own.
        EXPECT_EQ(ui::Helper::seekWidgetByName(root, "inside")->getPosition(), Vec2(10, 20));
        EXPECT_EQ(ui::Helper::seekWidgetByName(root, "top_right")->getPosition(), c.topRight);
        EXPECT_EQ(ui::Helper::seekWidgetByName(root, "bottom_left")->getPosition(), c.bottomLeft);
        EXPECT_EQ(ui::Helper::seekWidgetByName(root, "left_middle")->getPosition(), c.leftMiddle);
        EXPECT_EQ(ui::Helper::seekWidgetByName(root, "bottom_middle")->getPosition(),
                  c.bottomMiddle);
        ui::Widget* cover = ui::Helper::seekWidgetByName(root, "cover");
        EXPECT_EQ(cover->getContentSize(), c.visible);
        // This panel is anchored at its corner, so covering the screen puts it at the origin. The
        // next one is anchored at its middle and so belongs at half the screen size.
        EXPECT_EQ(cover->getPosition(), Vec2::ZERO);
        ui::Widget* centred = ui::Helper::seekWidgetByName(root, "cover_centred");
        EXPECT_EQ(centred->getContentSize(), c.visible);
        EXPECT_EQ(centred->getPosition(), c.coverCentred);
        // A stretched page view's pages fill the screen and keep their content centred.
        auto* pages = ui::Helper::seekWidgetByName<ui::PageView>(root, "pages");
        ASSERT_NE(pages, nullptr);
        // The second page is the one checked because it is empty and names no size in the layout:
        // its size can only come from the stretching.
        EXPECT_EQ(pages->getPages()[1]->getContentSize(), c.visible);
        EXPECT_EQ(ui::Helper::seekWidgetByName(root, "pet")->convertToWorldSpaceAR(Vec2::ZERO),
                  c.pet);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible.width << " x " << c.visible.height);
        setVisible(c.visible);
        // The second argument is the name that log lines use for a layout with no file behind it.
        ui::Widget* root = GUIReader::getInstance()->widgetFromJsonString(layout, "fit");
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(logLines.empty()) << logLines.front();
        expectFitted(root, c);
    }
    // Loaded at one size and refitted after the screen changed: the same as a fresh load
    // at the new size, whatever the way there (wider, taller, narrower, twice).
    for (const Case& from : cases) {
        for (const Case& to : cases) {
            SCOPED_TRACE(testing::Message()
                         << "refit " << from.visible.width << " x " << from.visible.height << " to "
                         << to.visible.width << " x " << to.visible.height);
            setVisible(from.visible);
            ui::Widget* root = GUIReader::getInstance()->widgetFromJsonString(layout, "fit");
            ASSERT_NE(root, nullptr);
            // A detour over 960 x 720 makes two refits in a row. If a refit worked from the
            // current positions instead of the design ones, the shifts would add up and the final
            // numbers would be off.
            setVisible(cases[2].visible);
            EXPECT_TRUE(GUIReader::refitToScreen(root));
            setVisible(to.visible);
            EXPECT_TRUE(GUIReader::refitToScreen(root));
            expectFitted(root, to);
        }
    }
    // Only fitting roots refit.
    EXPECT_FALSE(GUIReader::refitToScreen(nullptr));
    EXPECT_FALSE(GUIReader::refitToScreen(ui::Widget::create()));
}

// Files without "fit" load as before on any screen: the root keeps its own size and nothing
// moves.
TEST_F(LayoutReaderTest, FilesWithoutFitIgnoreTheScreenSize) {
    auto* view = Director::getInstance()->getView();
    // The screen is 176 wider than the root in the file, so any centring would move the button by
    // 88 and show up below.
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(1136, 640, ResolutionPolicy::NO_BORDER);
    ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile("layout_valid.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logLines.empty()) << logLines.front();
    EXPECT_EQ(root->getContentSize(), Size(960, 640));
    auto* button = ui::Helper::seekWidgetByName<ui::Button>(root, "btn_a");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->convertToWorldSpaceAR(Vec2::ZERO), Vec2(10 + 50 + 100, 20 + 60 + 100));
}

TEST_F(LayoutReaderTest, UnknownKeysAreIgnoredWithOneWarning) {
    ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile("unknown_key.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "r");
    // Both unknown keys have to share one warning; a line for each would make the count 2.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("\"colour\", \"sise\""), std::string::npos) << logLines[0];
}

TEST_F(LayoutReaderTest, MissingPictureStillBuildsTheWidget) {
    ui::Widget* root = GUIReader::getInstance()->widgetFromJsonString(
        R"({"format": 1, "root": {"kind": "Button", "name": "b", "normal": "ui/nothing.png",
            "size": [50, 40]}})",
        "inline");
    ASSERT_NE(root, nullptr);
    // The size comes from the layout, so a missing picture does not shrink the button to nothing.
    EXPECT_EQ(root->getContentSize(), Size(50, 40));
    // The cast relies on the layout naming a Button as its root. Without its picture the button
    // has nothing to draw, hence the null renderer.
    EXPECT_EQ(static_cast<ui::Button*>(root)->getCurrentRenderer(), nullptr);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("ui/nothing.png"), std::string::npos) << logLines[0];
}

}  // namespace

// A hand-written or damaged file may nest without end; the reader refuses it with one line
// instead of exhausting the stack.
TEST_F(LayoutReaderTest, AbsurdNestingIsRefusedWithOneLine) {
    // Each level opens an object and an array, so the text nests about 40000 deep. Recursion
    // without a limit would need a stack frame or more for each.
    const int depth = 20000;
    std::string text = "{ \"format\": 1, \"root\": ";
    for (int i = 0; i < depth; ++i) {
        text += "{ \"kind\": \"Panel\", \"children\": [ ";
    }
    text += "{ \"kind\": \"Panel\" }";
    // Closes as many levels as were opened, so the text is well-formed JSON and its depth is the
    // only reason to refuse it.
    for (int i = 0; i < depth; ++i) {
        text += " ] }";
    }
    text += " }";
    logLines.clear();
    EXPECT_EQ(GUIReader::getInstance()->widgetFromJsonString(text, "deep.json"), nullptr);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("deep.json"), std::string::npos) << logLines[0];
}
