/*
 * Builds widget trees from layout JSON and later adapts a loaded tree to a new screen size. Text
 * is parsed and checked first; then buildWidget makes a widget by kind, applies its frame and its
 * common settings, and calls itself for pages and children. A null from one nested widget climbs
 * up and fails the whole load. When the root fits the screen, its direct children are also shifted
 * or stretched, and each keeps its rule in its ScreenFit. refitToScreen replays those rules with
 * only the growth since the last fit.
 */
#include "engine/ui/GUIReader.h"

#include "engine/render/Label.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutSchema.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace eng {

namespace {

using nlohmann::json;

// A widget being read: each value is the file's or, when the file leaves it out, the format's
// default for that kind (LayoutSchema's tables). The file was validated, so only the types a
// key may have are met here.
struct WidgetEntry {
    // Refers into the parsed document, which must therefore outlive the entry.
    const json& j;
    std::string kind;

    // Falls back to the default table, while has() looks only at the file. Code that must tell a
    // written value from a default asks has() first.
    const json& value(const char* key) const { return LayoutSchema::valueOf(j, kind, key); }
    bool has(const char* key) const { return j.find(key) != j.end(); }
    std::string str(const char* key) const {
        const json& v = value(key);
        // The type test matters because a key may have no default and come back as null, on which
        // get() would throw.
        return v.is_string() ? v.get<std::string>() : std::string();
    }
    bool flag(const char* key) const {
        const json& v = value(key);
        return v.is_boolean() && v.get<bool>();
    }
    float num(const char* key) const {
        const json& v = value(key);
        return v.is_number() ? v.get<float>() : 0.f;
    }
    int integer(const char* key) const {
        const json& v = value(key);
        // A number written as 3.0 is a float to the JSON library and would read as 0 here.
        return v.is_number_integer() ? v.get<int>() : 0;
    }
    Vec2 point(const char* key) const {
        const json& v = value(key);
        return v.is_array() && v.size() == 2 ? Vec2(v[0].get<float>(), v[1].get<float>())
                                             : Vec2::ZERO;
    }
    Size size(const char* key) const {
        const Vec2 p = point(key);
        return Size(p.x, p.y);
    }
    Rect rect(const char* key) const {
        const json& v = value(key);
        return v.is_array() && v.size() == 4 ? Rect(v[0].get<float>(), v[1].get<float>(),
                                                    v[2].get<float>(), v[3].get<float>())
                                             : Rect::ZERO;
    }
    Color3B color(const char* key) const {
        const json& v = value(key);
        // White is what a key without a string value gives.
        unsigned char rgb[3] = {255, 255, 255};
        if (v.is_string()) {
            LayoutSchema::parseColor(v.get<std::string>(), rgb);
        }
        return Color3B(rgb[0], rgb[1], rgb[2]);
    }
};

// How the root's direct children move when the root fits the screen: the root grows from
// the size the file was laid out in to the visible size, and the surplus is shared out.
struct ScreenFit {
    Size visible;
    // A screen narrower or lower than the design makes this negative, and children then move the
    // other way.
    Size surplus;  // visible - design, per axis
};

// Declared early because pages and children are built recursively. The null default keeps screen
// placement to the root's direct children, since nested calls pass no fit.
ui::Widget* buildWidget(const json& j, const ScreenFit* fit = nullptr);

// A stretched page view keeps each page's content centred, so on a wide screen the pages
// slide in from the screen's edges rather than from inside the design frame.
void recentrePages(ui::PageView* pageView, const ScreenFit& fit) {
    // Content laid out in the middle of the old frame stays in the middle when it moves by half
    // the growth: 176 more units of width move each item by 88.
    const Vec2 half(fit.surplus.width * 0.5f, fit.surplus.height * 0.5f);
    for (ui::Widget* page : pageView->getPages()) {
        for (Node* item : page->getChildren()) {
            item->setPosition(item->getPosition() + half);
        }
    }
}

// Moves (or stretches) a direct child of a fitting root by the growth of the visible screen,
// as its screen fit says.
void followScreen(ui::Widget* child, const ScreenFit& fit) {
    const ui::Widget::ScreenFit& sf = child->getScreenFit();
    if (sf.kind == ui::Widget::ScreenFit::Kind::Stretches) {
        // Size and position are set outright, not added to, so repeating this does no harm. An
        // anchor of (0.5, 0.5) on a 1136 x 640 screen gives position (568, 320), which at scale 1
        // puts the child's lower-left corner on the root's origin.
        child->setContentSize(fit.visible);
        const Vec2& a = child->getAnchorPoint();
        child->setPosition(Vec2(a.x * fit.visible.width, a.y * fit.visible.height));
        if (auto* pageView = dynamic_cast<ui::PageView*>(child)) {
            // Unlike the page view's own frame, the page items are moved relative to where they
            // are, so a given growth may be applied only once.
            recentrePages(pageView, fit);
        }
    } else if (sf.kind == ui::Widget::ScreenFit::Kind::Moves) {
        // The dock is the share of the growth the child follows. With 176 more units of width, 0
        // leaves it in place, 0.5 moves it by 88 and 1 by the full 176, which keeps its distance
        // to the right edge. The shift adds to the current position, so each growth must be
        // applied exactly once.
        child->setPosition(child->getPosition() +
                           Vec2(sf.dock.x * fit.surplus.width, sf.dock.y * fit.surplus.height));
    }
}

// Moves a direct child of a fitting root: centred with the design frame by default, kept at
// its distance to an edge when docked, or grown over the whole screen when stretched. The
// child remembers which, to follow the screen when it changes size.
void placeOnScreen(ui::Widget* child, const WidgetEntry& entry, const ScreenFit& fit) {
    ui::Widget::ScreenFit sf;
    // Stretching wins: a "dock" on the same child is not read.
    if (entry.flag("stretch")) {
        sf.kind = ui::Widget::ScreenFit::Kind::Stretches;
    } else {
        sf.kind = ui::Widget::ScreenFit::Kind::Moves;
        sf.dock = Vec2(0.5f, 0.5f);
        const json& dock = entry.value("dock");
        if (dock.is_array()) {
            const std::string h = dock[0].get<std::string>();
            const std::string v = dock[1].get<std::string>();
            // The first word is the horizontal edge and the second the vertical one. A word that
            // names neither edge of its axis centres the child on that axis.
            sf.dock.x = h == "left" ? 0.f : h == "right" ? 1.f : 0.5f;
            sf.dock.y = v == "bottom" ? 0.f : v == "top" ? 1.f : 0.5f;
        }
    }
    child->setScreenFit(sf);
    // Reads the rule back from the child, so it has to come after setScreenFit.
    followScreen(child, fit);
}

// --- one maker per kind ---

ui::Widget* makePanel(const WidgetEntry&) {
    // Nothing is read here, because applyFrame sets a panel's background and clipping.
    return ui::Layout::create();
}

ui::Widget* makeImageView(const WidgetEntry& s) {
    auto* v = ui::ImageView::create();
    v->setScale9Enabled(s.flag("scale9"));
    v->setCapInsets(s.rect("capInsets"));
    // This gives a 9-slice view its size before the picture is loaded. applyFrame sets "size"
    // again afterwards, for plain pictures too.
    if (s.flag("scale9") && s.has("size")) {
        v->setContentSize(s.size("size"));
    }
    v->loadTexture(s.str("image"));
    return v;
}

ui::Widget* makeButton(const WidgetEntry& s) {
    auto* b = ui::Button::create();
    b->setScale9Enabled(s.flag("scale9"));
    b->setCapInsets(s.rect("capInsets"));
    b->loadTextures(s.str("normal"), s.str("pressed"), s.str("disabled"));
    b->setPressedScale(s.num("pressedScale"));
    b->setTitleFontName(s.str("titleFont"));
    b->setTitleFontSize(s.num("titleFontSize"));
    b->setTitleColor(s.color("titleColor"));
    b->setTitleText(s.str("title"));
    return b;
}

ui::Widget* makeCheckBox(const WidgetEntry& s) {
    auto* c = ui::CheckBox::create();
    c->loadTextures(s.str("box"), s.str("boxPressed"), s.str("boxDisabled"), s.str("tick"),
                    s.str("tickDisabled"));
    c->setSelected(s.flag("selected"));
    return c;
}

ui::Widget* makeText(const WidgetEntry& s) {
    auto* t = ui::Text::create(s.str("text"), s.str("font"), s.num("fontSize"));
    // The text colour is fully opaque; the file's "opacity" is applied to the whole widget in
    // applyCommon.
    t->setTextColor(Color4B(s.color("textColor"), 255));
    const std::string h = s.str("hAlign");
    const std::string v = s.str("vAlign");
    // An alignment word that is not matched falls back to left, and to top for the vertical one.
    t->setTextHorizontalAlignment(h == "center"  ? TextHAlignment::CENTER
                                  : h == "right" ? TextHAlignment::RIGHT
                                                 : TextHAlignment::LEFT);
    t->setTextVerticalAlignment(v == "center"   ? TextVAlignment::CENTER
                                : v == "bottom" ? TextVAlignment::BOTTOM
                                                : TextVAlignment::TOP);
    t->setTextAreaSize(s.size("area"));
    return t;
}

ui::Widget* makePageView(const WidgetEntry& s) {
    auto* p = ui::PageView::create();
    p->setClippingEnabled(s.flag("clipping"));
    return p;
}

// Shared by scroll views and lists, as a ListView is a ScrollView. A direction other than
// "horizontal" or "both" means vertical.
void configureScroll(ui::ScrollView* scroll, const WidgetEntry& s) {
    const std::string d = s.str("direction");
    scroll->setDirection(d == "horizontal" ? ui::ScrollView::Direction::HORIZONTAL
                         : d == "both"     ? ui::ScrollView::Direction::BOTH
                                           : ui::ScrollView::Direction::VERTICAL);
    scroll->setBounceEnabled(s.flag("bounce"));
    scroll->setInertiaScrollEnabled(s.flag("inertia"));
    scroll->setClippingEnabled(s.flag("clipping"));
}

ui::Widget* makeScrollView(const WidgetEntry& s) {
    auto* scroll = ui::ScrollView::create();
    configureScroll(scroll, s);
    return scroll;
}

ui::Widget* makeListView(const WidgetEntry& s) {
    auto* list = ui::ListView::create();
    configureScroll(list, s);
    list->setItemsMargin(s.num("itemsMargin"));
    const std::string g = s.str("gravity");
    using G = ui::ListView::Gravity;
    // Gravity works across the list, so the default depends on the direction: a horizontal list
    // centres its items vertically, a vertical one centres them horizontally. A recognised
    // "gravity" word replaces it.
    G gravity = s.str("direction") == "horizontal" ? G::CENTER_VERTICAL : G::CENTER_HORIZONTAL;
    if (g == "left") {
        gravity = G::LEFT;
    } else if (g == "right") {
        gravity = G::RIGHT;
    } else if (g == "top") {
        gravity = G::TOP;
    } else if (g == "bottom") {
        gravity = G::BOTTOM;
    }
    list->setGravity(gravity);
    return list;
}

ui::Widget* makeSlider(const WidgetEntry& s) {
    // The percent is not set here, because applyFrame does it once the size is known.
    auto* slider = ui::Slider::create(s.str("track"), s.str("progress"));
    slider->loadSlidBallTextures(s.str("thumb"), s.str("thumbPressed"), s.str("thumbDisabled"));
    return slider;
}

ui::Widget* createForKind(const WidgetEntry& s) {
    using Maker = ui::Widget* (*)(const WidgetEntry&);
    // A new kind needs an entry here, spelled exactly as in the layout file.
    static const std::pair<const char*, Maker> kMakers[] = {
        {"Panel", makePanel},           {"ImageView", makeImageView}, {"Button", makeButton},
        {"CheckBox", makeCheckBox},     {"Text", makeText},           {"PageView", makePageView},
        {"ScrollView", makeScrollView}, {"ListView", makeListView},   {"Slider", makeSlider},
    };
    for (const auto& [kind, make] : kMakers) {
        if (s.kind == kind) {
            return make(s);
        }
    }
    // A kind without a maker becomes a plain widget.
    return ui::Widget::create();
}

// --- what every widget reads, in the order it is applied ---

// Anchor, size and what depends on the size: background, inner size, slider position.
void applyFrame(ui::Widget* w, const WidgetEntry& s) {
    w->setAnchorPoint(s.has("anchor")                     ? s.point("anchor")
                      : LayoutSchema::isContainer(s.kind) ? Vec2::ZERO
                                                          : Vec2(0.5f, 0.5f));
    // Without a "size" key the widget keeps the size its maker left it with.
    if (s.has("size")) {
        w->setContentSize(s.size("size"));
    }
    if (auto* panel = dynamic_cast<ui::Layout*>(w)) {
        // Using the Panel kind makes the background defaults come from the Panel table, whatever
        // kind the widget itself has.
        const WidgetEntry background{s.j, "Panel"};  // every panel-like widget has these keys
        // The colour is set only when the file has one, because setBackGroundColor also switches
        // the fill on; passing a default would paint panels meant to be clear.
        if (background.has("backgroundColor")) {
            panel->setBackGroundColor(background.color("backgroundColor"));
        }
        panel->setBackGroundColorOpacity(static_cast<uint8_t>(background.num("backgroundOpacity")));
        // Insets and 9-slice mode go first, while the new panel has no picture name and their
        // setters build nothing. The picture is then created once, with its final settings.
        panel->setBackGroundImageCapInsets(background.rect("capInsets"));
        panel->setBackGroundImageScale9Enabled(background.flag("backgroundScale9"));
        panel->setBackGroundImage(background.str("backgroundImage"));
        // Page views, scroll views and lists had their clipping set by their makers.
        if (s.kind == "Panel") {
            panel->setClippingEnabled(s.flag("clipping"));
        }
    }
    auto* scroll = dynamic_cast<ui::ScrollView*>(w);
    if (scroll && s.has("innerSize")) {
        scroll->setInnerContainerSize(s.size("innerSize"));
    }
    if (s.kind == "Slider") {
        // The kind guarantees the cast, since makeSlider made the widget. A fraction is dropped:
        // 42.9 becomes 42.
        static_cast<ui::Slider*>(w)->setPercent(static_cast<int>(s.num("percent")));
    }
}

// Name, tag, placement, state and look.
void applyCommon(ui::Widget* w, const WidgetEntry& s) {
    w->setName(s.str("name"));
    w->setTag(s.has("tag") ? s.integer("tag") : Node::INVALID_TAG);
    w->setPosition(s.point("position"));
    if (s.has("scale")) {
        const json& scale = s.value("scale");
        // The scale is either one number for both axes or a pair, x then y.
        if (scale.is_number()) {
            w->setScale(scale.get<float>());
        } else {
            w->setScale(scale[0].get<float>(), scale[1].get<float>());
        }
    }
    w->setRotation(s.num("rotation"));
    w->setVisible(s.flag("visible"));
    // Touch is left as the widget's creation set it unless the file mentions it.
    if (s.has("touchEnabled")) {
        w->setTouchEnabled(s.flag("touchEnabled"));
    }
    w->setEnabled(s.flag("enabled"));
    w->setBright(s.flag("bright"));
    w->setColor(s.color("color"));
    // The value has to lie within 0 to 255 for the cast to keep it.
    w->setOpacity(static_cast<uint8_t>(s.num("opacity")));
    w->setFlippedX(s.flag("flipX"));
    w->setFlippedY(s.flag("flipY"));
}

// A page view's pages; false when one cannot be built.
bool addPages(ui::Widget* w, const WidgetEntry& s) {
    auto* pageView = dynamic_cast<ui::PageView*>(w);
    // Having no pages to add counts as success, so buildWidget can call this for widgets of other
    // kinds too.
    if (!pageView || !s.has("pages")) {
        return true;
    }
    for (const json& pj : s.value("pages")) {
        ui::Widget* page = buildWidget(pj);
        if (!page) {
            return false;
        }
        pageView->addPage(page);
    }
    // The index refers to pages, so it is set after they have been added.
    pageView->setCurPageIndex(static_cast<int>(s.num("page")));
    return true;
}

// The children, into a list's items, a scroll view's inner container or the widget itself;
// false when one cannot be built.
bool addChildren(ui::Widget* w, const WidgetEntry& s, const ScreenFit* fit) {
    if (!s.has("children")) {
        return true;
    }
    // A list also passes the scroll view cast below, so the list branch has to be tested first;
    // otherwise items would go into the inner container without being registered as list items.
    auto* list = dynamic_cast<ui::ListView*>(w);
    auto* scroll = dynamic_cast<ui::ScrollView*>(w);
    for (const json& cj : s.value("children")) {
        ui::Widget* child = buildWidget(cj);
        if (!child) {
            return false;
        }
        // Placement and z-order are keys of the child's own object, although the parent applies
        // them.
        const WidgetEntry childEntry{cj, cj["kind"].get<std::string>()};
        const int z = childEntry.integer("z");
        if (fit) {
            // buildWidget has already given the child its design position, which the placement
            // shifts.
            placeOnScreen(child, childEntry, *fit);
        }
        if (list) {
            // pushBackCustomItem takes no z-order, so it is set on the item beforehand.
            child->setLocalZOrder(z);
            list->pushBackCustomItem(child);
        } else if (scroll) {
            scroll->getInnerContainer()->addChild(child, z);
        } else {
            w->addChild(child, z);
        }
    }
    return true;
}

ui::Widget* buildWidget(const json& j, const ScreenFit* fit) {
    const WidgetEntry entry{j, j["kind"].get<std::string>()};
    ui::Widget* w = createForKind(entry);
    if (!w) {
        return nullptr;
    }
    // The widget gets its own size and settings before its contents. A fitting root still has its
    // design size here and grows to the screen only after its children are placed.
    applyFrame(w, entry);
    applyCommon(w, entry);
    if (!addPages(w, entry) || !addChildren(w, entry, fit)) {
        return nullptr;
    }
    return w;
}

}  // namespace

ui::Widget* GUIReader::widgetFromJsonFile(const std::string& path) {
    auto* files = FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path)) {
        logWarning("GUIReader: layout file \"%s\" not found", path.c_str());
        return nullptr;
    }
    return widgetFromJsonString(files->getStringFromFile(path), path);
}

ui::Widget* GUIReader::widgetFromJsonString(const std::string& text,
                                            const std::string& sourceName) {
    // With exceptions turned off, bad text yields a discarded value instead of a throw.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        logWarning("GUIReader: layout file \"%s\" is not valid JSON", sourceName.c_str());
        return nullptr;
    }
    // Building relies on this check: it indexes keys such as "kind" without testing that they
    // exist.
    std::string error = LayoutSchema::validateDocument(doc);
    if (!error.empty()) {
        logWarning("GUIReader: layout file \"%s\" refused: %s", sourceName.c_str(), error.c_str());
        return nullptr;
    }
    std::string warnings;
    // The document has already passed, so this second walk serves only to collect the unknown-key
    // warnings, and its returned message is not used.
    LayoutSchema::validateWidget(doc["root"], "root", warnings);
    if (!warnings.empty()) {
        std::istringstream lines(warnings);
        std::string line;
        while (std::getline(lines, line)) {
            logWarning("GUIReader: layout file \"%s\": %s", sourceName.c_str(), line.c_str());
        }
    }
    const json& rootJson = doc["root"];
    ScreenFit fit;
    const WidgetEntry rootEntry{rootJson, rootJson["kind"].get<std::string>()};
    const bool fits = rootEntry.str("fit") == "screen";
    if (fits) {
        const Size design = rootEntry.size("size");
        fit.visible = Director::getInstance()->getVisibleSize();
        // For example, a 960 x 640 design on a 1136 x 640 screen has a surplus of 176 x 0.
        fit.surplus = Size(fit.visible.width - design.width, fit.visible.height - design.height);
    }
    ui::Widget* root = buildWidget(rootJson, fits ? &fit : nullptr);
    if (root && fits) {
        root->setContentSize(fit.visible);
        ui::Widget::ScreenFit sf;
        sf.kind = ui::Widget::ScreenFit::Kind::Root;
        // Remembering the size lets refitToScreen work out later growth without the layout file.
        sf.fittedTo = fit.visible;
        root->setScreenFit(sf);
    }
    if (!root) {
        logWarning("GUIReader: layout file \"%s\" could not be built", sourceName.c_str());
    }
    return root;
}

bool GUIReader::refitToScreen(ui::Widget* root) {
    if (root == nullptr || root->getScreenFit().kind != ui::Widget::ScreenFit::Kind::Root) {
        return false;
    }
    // This is a copy; it is changed and stored back once the children have moved.
    ui::Widget::ScreenFit sf = root->getScreenFit();
    const Size visible = Director::getInstance()->getVisibleSize();
    // Growth counts from the last fit, not from the design, because the children already hold
    // earlier shifts. A 960-wide design fitted to 1136 and now shown at 1280 has 144 to share out;
    // a right-docked child has then moved 176 + 144 = 320, as in a fresh load.
    const Size surplus(visible.width - sf.fittedTo.width, visible.height - sf.fittedTo.height);
    if (surplus.width == 0.f && surplus.height == 0.f) {
        return true;
    }
    root->setContentSize(visible);
    ScreenFit fit;
    fit.visible = visible;
    fit.surplus = surplus;
    for (Node* node : root->getChildren()) {
        // Nodes that are not widgets carry no screen fit and stay where they are.
        if (auto* child = dynamic_cast<ui::Widget*>(node)) {
            followScreen(child, fit);
        }
    }
    // Without this the next call would apply the same growth again.
    sf.fittedTo = visible;
    root->setScreenFit(sf);
    return true;
}

}  // namespace eng
