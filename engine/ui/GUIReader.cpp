#include "engine/ui/GUIReader.h"

#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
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

std::string str(const json& j, const char* key, const std::string& def = "") {
    auto it = j.find(key);
    return it == j.end() ? def : it->get<std::string>();
}

bool flag(const json& j, const char* key, bool def) {
    auto it = j.find(key);
    return it == j.end() ? def : it->get<bool>();
}

float num(const json& j, const char* key, float def) {
    auto it = j.find(key);
    return it == j.end() ? def : it->get<float>();
}

bool has(const json& j, const char* key) {
    return j.find(key) != j.end();
}

Vec2 point(const json& j, const char* key, const Vec2& def) {
    auto it = j.find(key);
    return it == j.end() ? def : Vec2((*it)[0].get<float>(), (*it)[1].get<float>());
}

Size size2(const json& j, const char* key) {
    Vec2 p = point(j, key, Vec2::ZERO);
    return Size(p.x, p.y);
}

Rect rect4(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) {
        return Rect::ZERO;
    }
    return Rect((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                (*it)[3].get<float>());
}

Color3B color(const json& j, const char* key, const Color3B& def) {
    auto it = j.find(key);
    if (it == j.end()) {
        return def;
    }
    unsigned char rgb[3];
    LayoutSchema::parseColor(it->get<std::string>(), rgb);
    return Color3B(rgb[0], rgb[1], rgb[2]);
}

// How the root's direct children move when the root fits the screen: the root grows from
// the size the file was laid out in to the visible size, and the surplus is shared out.
struct ScreenFit {
    Size visible;
    Size surplus;  // visible - design, per axis
};

ui::Widget* buildWidget(const json& j, const ScreenFit* fit = nullptr);

// Moves a direct child of a fitting root: centred with the design frame by default, kept at
// its distance to an edge when docked, or grown over the whole screen when stretched.
// Moves (or stretches) a direct child of a fitting root by `surplus`, the growth of the
// visible screen, as its screen fit says.
void followScreen(ui::Widget* child, const Size& visible, const Size& surplus) {
    const ui::Widget::ScreenFit& sf = child->getScreenFit();
    if (sf.kind == ui::Widget::ScreenFit::Kind::Stretches) {
        child->setContentSize(visible);
        const Vec2& a = child->getAnchorPoint();
        child->setPosition(Vec2(a.x * visible.width, a.y * visible.height));
        // A stretched page view keeps each page's content centred, so on a wide screen the
        // pages slide in from the screen's edges rather than from inside the design frame.
        if (auto* pageView = dynamic_cast<ui::PageView*>(child)) {
            const Vec2 half(surplus.width * 0.5f, surplus.height * 0.5f);
            for (ui::Widget* page : pageView->getPages()) {
                for (Node* item : page->getChildren()) {
                    item->setPosition(item->getPosition() + half);
                }
            }
        }
    } else if (sf.kind == ui::Widget::ScreenFit::Kind::Moves) {
        child->setPosition(child->getPosition() +
                           Vec2(sf.dock.x * surplus.width, sf.dock.y * surplus.height));
    }
}

// Moves a direct child of a fitting root: centred with the design frame by default, kept at
// its distance to an edge when docked, or grown over the whole screen when stretched.
void placeOnScreen(ui::Widget* child, const json& cj, const ScreenFit& fit) {
    ui::Widget::ScreenFit sf;
    if (flag(cj, "stretch", false)) {
        sf.kind = ui::Widget::ScreenFit::Kind::Stretches;
    } else {
        sf.kind = ui::Widget::ScreenFit::Kind::Moves;
        sf.dock = Vec2(0.5f, 0.5f);
        auto dock = cj.find("dock");
        if (dock != cj.end()) {
            const std::string h = (*dock)[0].get<std::string>();
            const std::string v = (*dock)[1].get<std::string>();
            sf.dock.x = h == "left" ? 0.f : h == "right" ? 1.f : 0.5f;
            sf.dock.y = v == "bottom" ? 0.f : v == "top" ? 1.f : 0.5f;
        }
    }
    child->setScreenFit(sf);
    followScreen(child, fit.visible, fit.surplus);
}

ui::Widget* createForKind(const std::string& kind, const json& j) {
    if (kind == "Panel") {
        return ui::Layout::create();
    }
    if (kind == "ImageView") {
        auto* v = ui::ImageView::create();
        v->setScale9Enabled(flag(j, "scale9", false));
        v->setCapInsets(rect4(j, "capInsets"));
        if (has(j, "scale9") && flag(j, "scale9", false) && has(j, "size")) {
            v->setContentSize(size2(j, "size"));
        }
        v->loadTexture(str(j, "image"));
        return v;
    }
    if (kind == "Button") {
        auto* b = ui::Button::create();
        b->setScale9Enabled(flag(j, "scale9", false));
        b->setCapInsets(rect4(j, "capInsets"));
        b->loadTextures(str(j, "normal"), str(j, "pressed"), str(j, "disabled"));
        b->setPressedScale(num(j, "pressedScale", 1.1f));
        b->setTitleFontName(str(j, "titleFont"));
        b->setTitleFontSize(num(j, "titleFontSize", 24.f));
        b->setTitleColor(color(j, "titleColor", Color3B::WHITE));
        b->setTitleText(str(j, "title"));
        return b;
    }
    if (kind == "CheckBox") {
        auto* c = ui::CheckBox::create();
        c->loadTextures(str(j, "box"), str(j, "boxPressed"), str(j, "boxDisabled"), str(j, "tick"),
                        str(j, "tickDisabled"));
        c->setSelected(flag(j, "selected", false));
        return c;
    }
    if (kind == "Text") {
        auto* t = ui::Text::create(str(j, "text"), str(j, "font"), num(j, "fontSize", 20.f));
        t->setTextColor(Color4B(color(j, "textColor", Color3B::WHITE), 255));
        std::string h = str(j, "hAlign", "left");
        std::string v = str(j, "vAlign", "top");
        t->setTextHorizontalAlignment(h == "center"  ? TextHAlignment::CENTER
                                      : h == "right" ? TextHAlignment::RIGHT
                                                     : TextHAlignment::LEFT);
        t->setTextVerticalAlignment(v == "center"   ? TextVAlignment::CENTER
                                    : v == "bottom" ? TextVAlignment::BOTTOM
                                                    : TextVAlignment::TOP);
        t->setTextAreaSize(size2(j, "area"));
        return t;
    }
    if (kind == "PageView") {
        auto* p = ui::PageView::create();
        p->setClippingEnabled(flag(j, "clipping", true));
        return p;
    }
    if (kind == "ScrollView" || kind == "ListView") {
        ui::ScrollView* s = kind == "ListView" ? ui::ListView::create() : ui::ScrollView::create();
        std::string d = str(j, "direction", "vertical");
        s->setDirection(d == "horizontal" ? ui::ScrollView::Direction::HORIZONTAL
                        : d == "both"     ? ui::ScrollView::Direction::BOTH
                                          : ui::ScrollView::Direction::VERTICAL);
        s->setBounceEnabled(flag(j, "bounce", true));
        s->setInertiaScrollEnabled(flag(j, "inertia", true));
        s->setClippingEnabled(flag(j, "clipping", true));
        if (auto* list = dynamic_cast<ui::ListView*>(s)) {
            list->setItemsMargin(num(j, "itemsMargin", 0.f));
            std::string g = str(j, "gravity", "center");
            bool horizontal = d == "horizontal";
            using G = ui::ListView::Gravity;
            G gravity = horizontal ? G::CENTER_VERTICAL : G::CENTER_HORIZONTAL;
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
        }
        return s;
    }
    if (kind == "Slider") {
        auto* s = ui::Slider::create(str(j, "track"), str(j, "progress"));
        s->loadSlidBallTextures(str(j, "thumb"), str(j, "thumbPressed"), str(j, "thumbDisabled"));
        return s;
    }
    return ui::Widget::create();
}

ui::Widget* buildWidget(const json& j, const ScreenFit* fit) {
    const std::string kind = j["kind"].get<std::string>();
    ui::Widget* w = createForKind(kind, j);
    if (!w) {
        return nullptr;
    }
    bool container = kind == "Widget" || kind == "Panel" || kind == "PageView" ||
                     kind == "ScrollView" || kind == "ListView";
    w->setAnchorPoint(point(j, "anchor", container ? Vec2::ZERO : Vec2(0.5f, 0.5f)));
    if (has(j, "size")) {
        w->setContentSize(size2(j, "size"));
    }
    if (auto* panel = dynamic_cast<ui::Layout*>(w)) {
        if (has(j, "backgroundColor")) {
            panel->setBackGroundColor(color(j, "backgroundColor", Color3B::WHITE));
        }
        panel->setBackGroundColorOpacity(static_cast<uint8_t>(num(j, "backgroundOpacity", 255.f)));
        panel->setBackGroundImageCapInsets(rect4(j, "capInsets"));
        panel->setBackGroundImageScale9Enabled(flag(j, "backgroundScale9", false));
        panel->setBackGroundImage(str(j, "backgroundImage"));
        if (kind == "Panel") {
            panel->setClippingEnabled(flag(j, "clipping", false));
        }
    }
    auto* scroll = dynamic_cast<ui::ScrollView*>(w);
    if (scroll && has(j, "innerSize")) {
        scroll->setInnerContainerSize(size2(j, "innerSize"));
    }
    if (kind == "Slider") {
        static_cast<ui::Slider*>(w)->setPercent(static_cast<int>(num(j, "percent", 0.f)));
    }

    w->setName(str(j, "name"));
    w->setTag(has(j, "tag") ? j["tag"].get<int>() : Node::INVALID_TAG);
    w->setPosition(point(j, "position", Vec2::ZERO));
    if (has(j, "scale")) {
        const json& s = j["scale"];
        if (s.is_number()) {
            w->setScale(s.get<float>());
        } else {
            w->setScale(s[0].get<float>(), s[1].get<float>());
        }
    }
    w->setRotation(num(j, "rotation", 0.f));
    w->setVisible(flag(j, "visible", true));
    if (has(j, "touchEnabled")) {
        w->setTouchEnabled(flag(j, "touchEnabled", false));
    }
    w->setEnabled(flag(j, "enabled", true));
    w->setBright(flag(j, "bright", true));
    w->setColor(color(j, "color", Color3B::WHITE));
    w->setOpacity(static_cast<uint8_t>(num(j, "opacity", 255.f)));
    w->setFlippedX(flag(j, "flipX", false));
    w->setFlippedY(flag(j, "flipY", false));

    auto* pageView = dynamic_cast<ui::PageView*>(w);
    if (pageView && has(j, "pages")) {
        for (const json& pj : j["pages"]) {
            ui::Widget* page = buildWidget(pj);
            if (!page) {
                return nullptr;
            }
            pageView->addPage(page);
        }
        pageView->setCurPageIndex(static_cast<int>(num(j, "page", 0.f)));
    }
    if (has(j, "children")) {
        auto* list = dynamic_cast<ui::ListView*>(w);
        for (const json& cj : j["children"]) {
            ui::Widget* child = buildWidget(cj);
            if (!child) {
                return nullptr;
            }
            int z = has(cj, "z") ? cj["z"].get<int>() : 0;
            if (fit) {
                placeOnScreen(child, cj, *fit);
            }
            if (list) {
                child->setLocalZOrder(z);
                list->pushBackCustomItem(child);
            } else if (scroll) {
                scroll->getInnerContainer()->addChild(child, z);
            } else {
                w->addChild(child, z);
            }
        }
    }
    return w;
}

}  // namespace

GUIReader* GUIReader::getInstance() {
    static GUIReader reader;
    return &reader;
}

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
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        logWarning("GUIReader: layout file \"%s\" is not valid JSON", sourceName.c_str());
        return nullptr;
    }
    std::string error = LayoutSchema::validateDocument(doc);
    if (!error.empty()) {
        logWarning("GUIReader: layout file \"%s\" refused: %s", sourceName.c_str(), error.c_str());
        return nullptr;
    }
    std::string warnings;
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
    const bool fits = str(rootJson, "fit") == "screen";
    if (fits) {
        const Size design = size2(rootJson, "size");
        fit.visible = Director::getInstance()->getVisibleSize();
        fit.surplus = Size(fit.visible.width - design.width, fit.visible.height - design.height);
    }
    ui::Widget* root = buildWidget(rootJson, fits ? &fit : nullptr);
    if (root && fits) {
        root->setContentSize(fit.visible);
        ui::Widget::ScreenFit sf;
        sf.kind = ui::Widget::ScreenFit::Kind::Root;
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
    ui::Widget::ScreenFit sf = root->getScreenFit();
    const Size visible = Director::getInstance()->getVisibleSize();
    const Size surplus(visible.width - sf.fittedTo.width, visible.height - sf.fittedTo.height);
    if (surplus.width == 0.f && surplus.height == 0.f) {
        return true;
    }
    root->setContentSize(visible);
    for (Node* node : root->getChildren()) {
        if (auto* child = dynamic_cast<ui::Widget*>(node)) {
            followScreen(child, visible, surplus);
        }
    }
    sf.fittedTo = visible;
    root->setScreenFit(sf);
    return true;
}

}  // namespace eng
