#include "app/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/model/InjureManger.h"
#include "app/GameTrace.h"
#include "engine/core/Core.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "engine/ui/extension/ScrollView.h"

namespace kv {
namespace {

// Keeps one decimal, halves going away from zero: 0.25 becomes 0.3 and -0.25 becomes -0.3.
double rounded(double v) {
    return std::round(v * 10.0) / 10.0;
}

nlohmann::ordered_json rectJson(const eng::Rect& r) {
    return {rounded(r.origin.x), rounded(r.origin.y), rounded(r.size.width),
            rounded(r.size.height)};
}

// The node's content rectangle in world coordinates (the box around its four turned corners).
eng::Rect worldBox(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    const eng::Vec2 corners[] = {
        node->convertToWorldSpace(eng::Vec2(0, 0)),
        node->convertToWorldSpace(eng::Vec2(size.width, 0)),
        node->convertToWorldSpace(eng::Vec2(0, size.height)),
        node->convertToWorldSpace(eng::Vec2(size.width, size.height)),
    };
    // Starts from the first corner, not from zero: corners between x 300 and 400 must give a box
    // at 300, not one stretched back to 0.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const eng::Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Widens `box` by the content rectangles of `node` and its visible subtree, `toWorld` being
// the node's own transform to world coordinates.
void subtreeBox(const eng::Node* node, const eng::AffineTransform& toWorld, eng::Rect& box,
                bool& any) {
    if (!node->isVisible()) {
        return;
    }
    const eng::Size& size = node->getContentSize();
    if (size.width > 0 && size.height > 0) {
        const eng::Rect r = toWorld.apply(eng::Rect(0, 0, size.width, size.height));
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    for (const eng::Node* child : node->getChildren()) {
        subtreeBox(child, child->getNodeToParentTransform().concat(toWorld), box, any);
    }
}

// What of `box` shows through `clip` (nullopt: everything); empty when nothing does.
eng::Rect clipped(const eng::Rect& box, const std::optional<eng::Rect>& clip) {
    if (!clip) {
        return box;
    }
    const float x0 = std::max(box.origin.x, clip->origin.x);
    const float y0 = std::max(box.origin.y, clip->origin.y);
    const float x1 = std::min(box.origin.x + box.size.width, clip->origin.x + clip->size.width);
    const float y1 = std::min(box.origin.y + box.size.height, clip->origin.y + clip->size.height);
    return x1 > x0 && y1 > y0 ? eng::Rect(x0, y0, x1 - x0, y1 - y0) : eng::Rect();
}

// The clip a clipping node adds for its children: the box of its stencil (an inverted one
// cuts a hole, which a box cannot say: no clip then). Empty when no stencil shows.
std::optional<eng::Rect> clipOf(const eng::ClippingNode* node, std::optional<eng::Rect> clip) {
    if (node->isInverted()) {
        return clip;
    }
    eng::Rect box;
    bool any = false;
    if (const eng::Node* stencil = node->getStencil()) {
        subtreeBox(stencil,
                   stencil->getNodeToParentTransform().concat(node->getNodeToWorldTransform()), box,
                   any);
    }
    return any ? clipped(box, clip) : eng::Rect();
}

}  // namespace

// Example: "/x/Resources/res-normal/content/game/point.png" first becomes
// "res-normal/content/game/point.png", then "content/game/point.png". A path with neither marker
// comes back unchanged unless it starts with "res-".
std::string resourceName(const std::string& path) {
    // Below the resource folder, or wherever a resource set lies: the set's own folder
    // (res-normal, its double-size and language sets) is not part of the name.
    std::string name = path;
    const size_t root = path.rfind("/Resources/");
    if (root != std::string::npos) {
        name = path.substr(root + std::strlen("/Resources/"));
    } else if (const size_t set = path.find("/res-"); set != std::string::npos) {
        // Skips only the slash, so the name starts with "res-" and the step below removes the set
        // folder for both cases.
        name = path.substr(set + 1);
    }
    if (name.rfind("res-", 0) == 0) {
        const size_t slash = name.find('/');
        if (slash != std::string::npos) {
            name = name.substr(slash + 1);
        }
    }
    return name;
}

namespace {

// The comparisons are strict, so a box that merely touches an edge is off screen: x = -50 with
// width 50 ends at 0 and does not count.
bool onScreen(const eng::Rect& box, const eng::Size& screen) {
    return box.size.width > 0 && box.size.height > 0 && box.origin.x < screen.width &&
           box.origin.y < screen.height && box.origin.x + box.size.width > 0 &&
           box.origin.y + box.size.height > 0;
}

void collect(const eng::Node* node, const eng::Size& screen, nlohmann::ordered_json& out,
             const kids::KDDialog** dialog, std::optional<eng::Rect> clip) {
    if (!node->isVisible()) {
        return;
    }
    // Drawing order: children below zero first, then the node, then the others, each group by
    // z and then by arrival. The last dialog drawn is the one on top.
    std::vector<const eng::Node*> children(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(children.begin(), children.end(), [](const eng::Node* a, const eng::Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    std::optional<eng::Rect> inner = clip;
    if (const auto* clipping = dynamic_cast<const eng::ClippingNode*>(node)) {
        inner = clipOf(clipping, clip);
    } else if (const auto* widget = dynamic_cast<const eng::ui::Widget*>(node);
               widget != nullptr && widget->isClippingEnabled()) {
        // Panels, page and scroll views cut their children to their own rectangle.
        inner = clipped(worldBox(node), clip);
    } else if (const auto* scroll = dynamic_cast<const eng::extension::ScrollView*>(node);
               scroll != nullptr && scroll->isClippingToBounds()) {
        const eng::Size& view = scroll->getViewSize();
        inner = clipped(
            node->getNodeToWorldTransform().apply(eng::Rect(0, 0, view.width, view.height)), clip);
    }
    auto below = children.begin();
    for (; below != children.end() && (*below)->getLocalZOrder() < 0; ++below) {
        collect(*below, screen, out, dialog, inner);
    }
    if (const auto* d = dynamic_cast<const kids::KDDialog*>(node)) {
        *dialog = d;
    }
    eng::Rect box = worldBox(node);
    if (const auto* picture = dynamic_cast<const eng::RenderTexture*>(node)) {
        // Its picture shows through a sprite of its own, centred on the node.
        if (const eng::Sprite* sprite = picture->getSprite()) {
            const eng::Size& size = sprite->getContentSize();
            box = node->getNodeToWorldTransform().apply(
                eng::Rect(-size.width / 2, -size.height / 2, size.width, size.height));
        }
    }
    box = clipped(box, clip);
    if (onScreen(box, screen)) {
        nlohmann::ordered_json n = nlohmann::ordered_json::object();
        n["class"] = GameTrace::typeName(*node);
        n["name"] = node->getName();
        n["tag"] = node->getTag();
        n["z"] = node->getLocalZOrder();
        n["box"] = {rounded(box.origin.x), rounded(box.origin.y), rounded(box.size.width),
                    rounded(box.size.height)};
        n["opacity"] = node->getDisplayedOpacity();
        if (const auto* sprite = dynamic_cast<const eng::Sprite*>(node)) {
            if (const eng::Texture2D* texture = sprite->getTexture()) {
                n["picture"] = resourceName(texture->getPath());
            }
        }
        if (const auto* tool = dynamic_cast<const kids::KDTargetRectSprite*>(node)) {
            // What a tool must touch, so that an outside player can aim it.
            nlohmann::ordered_json targets = nlohmann::ordered_json::array();
            for (int i = 0; i < tool->getTargetCount(); ++i) {
                targets.push_back(rectJson(tool->getTargetRect(i)));
            }
            n["targets"] = std::move(targets);
            const eng::Rect& c = tool->getCollisionRect();
            const eng::Vec2 a = node->convertToWorldSpace(c.origin);
            const eng::Vec2 b =
                node->convertToWorldSpace(c.origin + eng::Vec2(c.size.width, c.size.height));
            n["collision"] = {rounded(std::min(a.x, b.x)), rounded(std::min(a.y, b.y)),
                              rounded(std::fabs(b.x - a.x)), rounded(std::fabs(b.y - a.y))};
        }
        if (const auto* sprite = dynamic_cast<const kids::KDSprite*>(node)) {
            // Where its centre may be dragged, and where it rests (world coordinates).
            n["range"] = rectJson(sprite->getMovableRect());
            const eng::Vec2 home =
                node->getParent() != nullptr
                    ? node->getParent()->convertToWorldSpace(sprite->getStartLocation())
                    : sprite->getStartLocation();
            n["home"] = {rounded(home.x), rounded(home.y)};
        }
        if (const auto* label = dynamic_cast<const eng::Label*>(node)) {
            n["text"] = label->getString();
        } else if (const auto* text = dynamic_cast<const eng::ui::Text*>(node)) {
            n["text"] = text->getString();
        }
        out.push_back(std::move(n));
    }
    for (; below != children.end(); ++below) {
        collect(*below, screen, out, dialog, inner);
    }
}

}  // namespace

nlohmann::ordered_json dumpScene(eng::Scene* scene) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    doc["screen"] = scene != nullptr ? GameTrace::screenName(scene) : "";
    doc["size"] = {rounded(screen.width), rounded(screen.height)};
    nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
    const kids::KDDialog* dialog = nullptr;
    if (scene != nullptr) {
        collect(scene, screen, nodes, &dialog, std::nullopt);
    }
    if (dialog != nullptr) {
        doc["dialog"] = {{"message", dialog->getMessage()}};
    } else {
        doc["dialog"] = nullptr;
    }
    doc["nodes"] = std::move(nodes);
    // The pet's body areas the instruments and treatments aim at (the last examination's).
    nlohmann::ordered_json areas = nlohmann::ordered_json::object();
    for (const auto& [name, rect] : InjureManger::getInstance()->getBoneRects()) {
        areas[name] = rectJson(rect);
    }
    doc["areas"] = std::move(areas);
    return doc;
}

}  // namespace kv
