/*
 * Checks how widgets are found by name or tag in a tree built by hand. The search visits a widget
 * before its children and finishes one child's subtree before the next, so the first match in that
 * order wins. A typed search gives null when the match is of another kind.
 */
#include "UiTestHarness.h"

using namespace eng;
using uitest::UiTest;

namespace {

class HelperTest : public UiTest {};

// Returns the widget it was given, so it can be named inside an addChild call. Tags tell apart
// widgets that share a name.
ui::Widget* named(ui::Widget* w, const char* name, int tag) {
    w->setName(name);
    w->setTag(tag);
    return w;
}

TEST_F(HelperTest, RootFirstThenEachChildSubtreeInChildOrder) {
    // root "x"
    //   a (z 0)
    //     a1 "dup" (tag 1)
    //   b (z 0, added later)   "dup" (tag 2)
    //   c (z -1, so first in child order)
    //     c1 "deep" (tag 3)
    ui::Widget* root = named(ui::Layout::create(), "x", 0);
    ui::Widget* a = named(ui::Layout::create(), "a", 10);
    ui::Widget* b = named(ui::Button::create(), "dup", 2);
    ui::Widget* c = named(ui::Layout::create(), "c", 30);
    a->addChild(named(ui::Text::create("t"), "dup", 1));
    c->addChild(named(ui::CheckBox::create(), "deep", 3));
    root->addChild(a);
    root->addChild(b);
    root->addChild(c, -1);
    // A plain node in between does not hide widgets from the search order.
    root->addChild(Node::create());

    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "x"), root);
    // The visiting order is x, c, deep, a, its dup (tag 1), then b (tag 2). A search level by
    // level would meet b first and give 2.
    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "dup")->getTag(), 1);
    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "deep")->getTag(), 3);
    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "nothing"), nullptr);
    EXPECT_EQ(ui::Helper::seekWidgetByName(nullptr, "x"), nullptr);
    EXPECT_EQ(ui::Helper::seekWidgetByTag(root, 2), b);
}

TEST_F(HelperTest, WrongKindYieldsNull) {
    ui::Widget* root = ui::Layout::create();
    root->addChild(named(ui::Text::create("t"), "popup_btn_yes", 0));
    root->addChild(named(ui::Button::create(), "text", 0));
    // The names suggest the other kind on purpose; only the widget's real type counts.
    EXPECT_EQ(ui::Helper::seekWidgetByName<ui::Button>(root, "popup_btn_yes"), nullptr);
    EXPECT_EQ(ui::Helper::seekWidgetByName<ui::Text>(root, "text"), nullptr);
    EXPECT_NE(ui::Helper::seekWidgetByName<ui::Text>(root, "popup_btn_yes"), nullptr);
    EXPECT_NE(ui::Helper::seekWidgetByName<ui::Widget>(root, "text"), nullptr);
}

TEST_F(HelperTest, PagesAndScrolledItemsAreSearched) {
    auto* pages = ui::PageView::create();
    auto* page = ui::Layout::create();
    page->addChild(named(ui::Button::create(), "select_3", 0));
    pages->addPage(ui::Layout::create());
    // The button sits on the second page, so pages other than the first are searched too.
    pages->addPage(page);
    auto* scroll = ui::ScrollView::create();
    scroll->getInnerContainer()->addChild(named(ui::Button::create(), "inside", 0));
    pages->addChild(scroll);
    EXPECT_EQ(ui::Helper::seekWidgetByName<ui::Button>(pages, "select_3")->getParent(), page);
    EXPECT_NE(ui::Helper::seekWidgetByName<ui::Button>(pages, "inside"), nullptr);
}

}  // namespace
