// The shipped UI layouts: each loads without a single warning (so every picture it names
// exists and decodes, and no key is misspelt), holds every widget the screens look up with
// the kind they cast it to, and keeps its buttons big and inside the design frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/ui/UI.h"

using namespace eng;

namespace {

// The classes hasKind can tell apart. A new value here needs its own case there, or each widget
// expected to be of that kind counts as wrong.
enum class Kind { Button, CheckBox, PageView, Text, ImageView, Panel };

// A name to seek in the layout's tree, paired with the class the found widget must cast to.
struct Expected {
    const char* name;
    Kind kind;
};

// The parameter of the Layouts tests: each TEST_P below runs once per case, with a fresh fixture.
struct LayoutCase {
    const char* file;
    std::vector<Expected> widgets;
};

// The static list is built on the first call, so it is complete whenever gtest asks for the
// parameters, whatever the order of static initialisation.
const std::vector<LayoutCase>& cases() {
    static const std::vector<LayoutCase> all = {
        {"config/home.json",
         {{"public_btn_play", Kind::Button},
          {"public_btn_more", Kind::Button},
          {"public_btn_music", Kind::CheckBox},
          {"public_btn_set", Kind::Button}}},
        {"config/select.json",
         {{"select_PageView", Kind::PageView},
          {"select_1", Kind::Button},
          {"select_2", Kind::Button},
          {"select_3", Kind::Button},
          {"select_4", Kind::Button},
          {"public_btn_home", Kind::Button},
          {"public_btn_more", Kind::Button},
          {"public_btn_music", Kind::CheckBox}}},
        {"config/game.json",
         {{"surgicaltray", Kind::ImageView}, {"public_btn_back", Kind::Button}}},
        {"config/dressup.json",
         {{"public_btn_back", Kind::Button},
          {"public_btn_delete", Kind::Button},
          {"public_btn_photo", Kind::Button},
          {"plate_1", Kind::Button},
          {"accessories_1", Kind::Button},
          {"clothes_1", Kind::Button},
          {"dressup_box_sub", Kind::Panel}}},
        {"config/design.json",
         {{"public_btn_back", Kind::Button},
          {"design_btn_save", Kind::Button},
          {"design_btn_scrawl", Kind::Button},
          {"design_btn_photoframe", Kind::Button},
          {"design_btn_reset", Kind::Button},
          {"Button_51", Kind::Button},
          {"Button_52", Kind::Button},
          {"Button_53", Kind::Button},
          {"Button_54", Kind::Button},
          {"Button_55", Kind::Button},
          {"Button_56", Kind::Button}}},
        {"config/popup.json",
         {{"popup_btn_yes", Kind::Button}, {"popup_btn_no", Kind::Button}, {"text", Kind::Text}}},
    };
    return all;
}

// gtest finds this by argument-dependent lookup and prints the file name for a failing parameter
// instead of its raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.file;
}

// Tests by dynamic_cast, so an object of a derived class passes as its base: Panel accepts
// whatever derives from ui::Layout, not just a plain panel.
bool hasKind(ui::Widget* w, Kind kind) {
    switch (kind) {
        case Kind::Button:
            return dynamic_cast<ui::Button*>(w) != nullptr;
        case Kind::CheckBox:
            return dynamic_cast<ui::CheckBox*>(w) != nullptr;
        case Kind::PageView:
            return dynamic_cast<ui::PageView*>(w) != nullptr;
        case Kind::Text:
            return dynamic_cast<ui::Text*>(w) != nullptr;
        case Kind::ImageView:
            return dynamic_cast<ui::ImageView*>(w) != nullptr;
        case Kind::Panel:
            return dynamic_cast<ui::Layout*>(w) != nullptr;
    }
    // Reached only by a value outside the enum's list. Without a default case above, the compiler
    // can warn when a new kind is left out.
    return false;
}

// Collects the engine's warnings while a layout loads; a test that wants them checked has to look
// at complaints itself.
class Layouts : public ::testing::TestWithParam<LayoutCase> {
protected:
    // The case paths, such as "config/home.json", are relative to res-normal, so the search path
    // must be set before the first layout is read.
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setSearchPaths({KV_RESOURCES_DIR "/res-normal"});
        // The sink holds this fixture's address and appends to its member, so it must not outlive
        // the fixture; TearDown removes it.
        Log::setSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::WARNING) {
                complaints.push_back(line);
            }
        });
    }
    void TearDown() override { Log::setSink(nullptr); }

    std::vector<std::string> complaints;
};

TEST_P(Layouts, LoadsCleanlyWithEveryWidgetOfItsKind) {
    const LayoutCase& c = GetParam();
    ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile(c.file);
    ASSERT_NE(root, nullptr) << c.file;
    // The message is evaluated only when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(complaints.empty()) << c.file << ": " << complaints.front();
    for (const Expected& e : c.widgets) {
        ui::Widget* w = ui::Helper::seekWidgetByName(root, e.name);
        // A missing widget ends the test for this layout, while a wrong kind is noted and the
        // remaining names are still checked.
        ASSERT_NE(w, nullptr) << c.file << " lacks " << e.name;
        EXPECT_TRUE(hasKind(w, e.kind)) << c.file << ": " << e.name << " has the wrong kind";
    }
}

// Buttons a child taps: at least 90 units across and 20 units inside the 960 x 640 frame
// (measured in their page for the pet cards, which sit on the pages of the page view).
TEST_P(Layouts, ButtonsAreBigAndInsideTheFrame) {
    const LayoutCase& c = GetParam();
    if (std::string(c.file) == "config/popup.json") {
        GTEST_SKIP() << "the dialog is centred on the screen by the game";
    }
    ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile(c.file);
    ASSERT_NE(root, nullptr);
    // A std::function, because the lambda has to call itself through the captured name. The second
    // argument is the node in whose coordinates the limits are measured.
    std::function<void(ui::Widget*, Node*)> walk = [&](ui::Widget* w, Node* frame) {
        // Skips the whole subtree: what a hidden parent holds cannot be tapped, so its size and
        // place do not matter.
        if (!w->isVisible()) {
            return;
        }
        if (dynamic_cast<ui::Button*>(w) || dynamic_cast<ui::CheckBox*>(w)) {
            // Opposite corners go through world space into the frame's space, so scales and
            // offsets of parents in between count. A flipped widget swaps the corners, which min
            // and max put back in order.
            Vec2 a = frame->convertToNodeSpace(w->convertToWorldSpace(Vec2(0, 0)));
            Vec2 b = frame->convertToNodeSpace(w->convertToWorldSpace(
                Vec2(w->getContentSize().width, w->getContentSize().height)));
            float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            EXPECT_GE(x1 - x0, 90.f) << c.file << ": " << w->getName();
            EXPECT_GE(y1 - y0, 90.f) << c.file << ": " << w->getName();
            EXPECT_GE(x0, 20.f) << c.file << ": " << w->getName();
            EXPECT_GE(y0, 20.f) << c.file << ": " << w->getName();
            // 940 is 960 - 20 and 620 is 640 - 20. A button from x 30 to 120 is exactly 90 wide
            // and passes; one from 860 to 950 fails here.
            EXPECT_LE(x1, 940.f) << c.file << ": " << w->getName();
            EXPECT_LE(y1, 620.f) << c.file << ": " << w->getName();
        }
        if (auto* pages = dynamic_cast<ui::PageView*>(w)) {
            for (ui::Widget* page : pages->getPages()) {
                // Each page, shown or not, becomes the frame of its own contents, so a card is
                // measured the same wherever its page sits in the view.
                walk(page, page);
            }
            // Keeps the loop below from walking the page view's children again in the outer frame.
            return;
        }
        for (ui::Widget* child : w->getWidgetChildren()) {
            walk(child, frame);
        }
    };
    walk(root, root);
}

INSTANTIATE_TEST_SUITE_P(AllScreens, Layouts, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // Turns "config/home.json" into "home.json" and then "home". gtest
                             // accepts only letters, digits and underscores in these names and
                             // wants them unique, so the path and the extension have to go.
                             std::string n = info.param.file;
                             n = n.substr(n.find('/') + 1);
                             return n.substr(0, n.find('.'));
                         });

// The pet cards must be on the pages, and the dialog's buttons next to its text, because the
// one-button dialog moves "popup_btn_yes" to the text's x in their common parent.
TEST(LayoutStructure, PetsOnPagesAndDialogButtonsBesideTheText) {
    // This test has no fixture, so it sets the search path itself, and warnings are not collected
    // here.
    FileUtils::getInstance()->reset();
    FileUtils::getInstance()->setSearchPaths({KV_RESOURCES_DIR "/res-normal"});
    ui::Widget* select = GUIReader::getInstance()->widgetFromJsonFile("config/select.json");
    ASSERT_NE(select, nullptr);
    auto* pages = ui::Helper::seekWidgetByName<ui::PageView>(select, "select_PageView");
    ASSERT_NE(pages, nullptr);
    EXPECT_GE(pages->getPages().size(), 2u);
    // The search starts at the page view, not at the layout's root, so a card placed elsewhere in
    // the layout is not found.
    for (const char* pet : {"select_1", "select_2", "select_3", "select_4"}) {
        EXPECT_NE(ui::Helper::seekWidgetByName(pages, pet), nullptr) << pet;
    }

    ui::Widget* popup = GUIReader::getInstance()->widgetFromJsonFile("config/popup.json");
    ASSERT_NE(popup, nullptr);
    ui::Widget* text = ui::Helper::seekWidgetByName(popup, "text");
    ui::Widget* yes = ui::Helper::seekWidgetByName(popup, "popup_btn_yes");
    ui::Widget* no = ui::Helper::seekWidgetByName(popup, "popup_btn_no");
    // All three must exist before their parents are compared below.
    ASSERT_TRUE(text && yes && no);
    EXPECT_EQ(yes->getParent(), text->getParent());
    EXPECT_EQ(no->getParent(), text->getParent());
    EXPECT_TRUE(popup->isTouchEnabled()) << "the dialog's cover must catch touches";
}

}  // namespace
