/*
 * Turns one finger's phases into selection and activation of the child items. onTouchBegan moves
 * _state from WAITING to TRACKING_TOUCH or REFUSED_TOUCH, and the end of the touch, its
 * cancellation or onExit brings it back. Moved and ended phases hit-test again through
 * getItemForTouch, and setSelectedItem pairs each selected() with an unselected(). _selectedItem
 * is a plain pointer, so the removal overrides clear it before the child goes.
 */
#include "engine/ui/Menu.h"

#include <cstdarg>

namespace eng {

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::create(MenuItem* item, ...) {
    std::vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    // The loop stops only at a null pointer, so callers must end the list with nullptr; a null
    // first item gives an empty menu.
    for (MenuItem* i = item; i; i = va_arg(args, MenuItem*)) {
        items.push_back(i);
    }
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = createWith(new Menu(), &Menu::init);
    if (menu != nullptr) {
        for (MenuItem* item : items) {
            menu->addChild(item);
        }
    }
    return menu;
}

bool Menu::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getVisibleSize());
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Menu::removeTouchListener() {
    _ownListener.dropForGood();
}

void Menu::onEnter() {
    Node::onEnter();
    _ownListener.activate(this);
}

void Menu::onExit() {
    // A touch cut short by leaving the scene must not stay pending: onTouchBegan accepts a finger
    // only in WAITING.
    if (_state != State::WAITING) {
        setSelectedItem(nullptr);
        _state = State::WAITING;
    }
    _ownListener.deactivate();
    Node::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child == _selectedItem) {
        _selectedItem = nullptr;
    }
    Node::removeChild(child, cleanup);
}

void Menu::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    _state = State::WAITING;
    Node::removeAllChildrenWithCleanup(cleanup);
}

MenuItem* Menu::getItemForTouch(Touch* touch) const {
    Vec2 world = touch->getLocation();
    const auto& children = getChildren();
    // Backwards, so that among overlapping items the last child wins. The test runs in the item's
    // own space with its edges included: a 100 x 40 item is hit at (100, 40).
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        Vec2 local = item->convertToNodeSpace(world);
        const Size& size = item->getContentSize();
        if (local.x >= 0.f && local.y >= 0.f && local.x <= size.width && local.y <= size.height) {
            return item;
        }
    }
    return nullptr;
}

void Menu::setSelectedItem(MenuItem* item) {
    // A finger moving within one item causes no repeated selected() calls.
    if (item == _selectedItem) {
        return;
    }
    if (_selectedItem) {
        _selectedItem->unselected();
    }
    _selectedItem = item;
    if (_selectedItem) {
        _selectedItem->selected();
    }
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (_state != State::WAITING || !_enabled) {
        return false;
    }
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    MenuItem* item = getItemForTouch(touch);
    if (!item) {
        return false;
    }
    if (!item->passesTouchGate()) {
        // Returning true claims the touch, so the later phases come here and do nothing; the gate
        // is asked just once.
        _state = State::REFUSED_TOUCH;
        return true;
    }
    _state = State::TRACKING_TOUCH;
    setSelectedItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (_state != State::TRACKING_TOUCH) {
        return;
    }
    // Between items this selects null but tracking goes on, so sliding back onto an item selects
    // it again.
    setSelectedItem(getItemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (_state == State::REFUSED_TOUCH) {
        _state = State::WAITING;
        return;
    }
    if (_state != State::TRACKING_TOUCH) {
        return;
    }
    _state = State::WAITING;
    // The dispatcher keeps this menu alive for the call; the item needs holding itself.
    MenuItem* item = getItemForTouch(touch);
    setSelectedItem(item);
    if (item) {
        // The callback may remove the item from the menu, so it is held until activate() returns.
        // It is unselected first, with _state already WAITING.
        RefPtr<MenuItem> keepItem(item);
        setSelectedItem(nullptr);
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (_state == State::REFUSED_TOUCH) {
        _state = State::WAITING;
        return;
    }
    if (_state != State::TRACKING_TOUCH) {
        return;
    }
    _state = State::WAITING;
    setSelectedItem(nullptr);
}

}  // namespace eng
