#include "engine/ui/MenuItem.h"

namespace eng {

MenuItem* MenuItem::create(Callback callback) {
    auto* item = new MenuItem();
    if (item->init()) {
        item->setCallback(std::move(callback));
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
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
