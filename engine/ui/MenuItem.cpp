/*
 * Holds the enabled and selected flags and the callback that a menu drives, but draws nothing
 * itself. The flags are independent: disabling an item leaves its selected flag as it was.
 */
#include "engine/ui/MenuItem.h"

namespace eng {

MenuItem* MenuItem::create(Callback callback) {
    return createWith(new MenuItem(), &MenuItem::initWithCallback, std::move(callback));
}

bool MenuItem::initWithCallback(Callback callback) {
    if (!init()) {
        return false;
    }
    setCallback(std::move(callback));
    return true;
}

bool MenuItem::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void MenuItem::activate() {
    if (_enabled && _callback) {
        // The callback may drop the last reference to this item or set another callback, so both
        // the item and a copy of the function are held during the call.
        RefPtr<MenuItem> keep(this);
        Callback callback = _callback;
        callback(this);
    }
}

void MenuItem::selected() {
    _selected = true;
}
void MenuItem::unselected() {
    _selected = false;
}

void MenuItem::setEnabled(bool enabled) {
    _enabled = enabled;
}

Rect MenuItem::rect() const {
    return getBoundingBox();
}

}  // namespace eng
