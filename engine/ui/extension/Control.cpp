/*
 * Keeps handler registrations in one list and sends an event by walking it in order. Kinds are
 * compared for equality, not as bit masks, so a handler for several kinds is registered once per
 * kind.
 */
#include "engine/ui/extension/Control.h"

#include <algorithm>

namespace eng {
namespace extension {

bool Control::init() {
    if (!Layer::init()) {
        return false;
    }
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Control::addTargetWithActionForControlEvents(Ref* target, Handler handler, EventType event) {
    if (handler) {
        _handlers.push_back({target, std::move(handler), event});
    }
}

// Drops every entry that matches both target and event, including duplicates; the same target's
// other events stay.
void Control::removeTargetWithActionForControlEvents(Ref* target, EventType event) {
    _handlers.erase(std::remove_if(_handlers.begin(), _handlers.end(),
                                   [&](const Registration& r) {
                                       return r.target == target && r.event == event;
                                   }),
                    _handlers.end());
}

// Because of the copy, a handler removed during the send is still called this time, and one added
// waits for the next send.
void Control::sendActionsForControlEvents(EventType event) {
    RefPtr<Control> keep(this);
    // Handlers may register or drop others; work on a copy.
    std::vector<Registration> handlers = _handlers;
    for (const auto& r : handlers) {
        if (r.event == event) {
            r.handler(this, event);
        }
    }
}

// Without a parent the world location is compared with the bounding box directly.
bool Control::isTouchInside(Touch* touch) const {
    Vec2 local =
        getParent() ? getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getBoundingBox().containsPoint(local);
}

bool Control::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace extension
}  // namespace eng
