#pragma once

#include "engine/core/OwnTouchListener.h"
// Menu: a node holding menu items. A touch that begins on an enabled item selects it; moving
// the finger selects whichever item is under it; lifting the finger activates the item
// under it (none when lifted elsewhere); a cancelled touch activates nothing.
//
// While it is in the running scene the menu listens to touches itself (one swallowing
// listener). An owner that drives the menu from its own listener calls
// removeTouchListener() once and then hands the four phases to onTouchBegan ... onTouchCancelled.

#include "engine/ui/MenuItem.h"

#include <vector>

namespace eng {

class Menu : public Node {
public:
    // An empty menu at (0, 0) covering the visible screen.
    static Menu* create();
    // A menu of these items (nullptr-terminated list).
    static Menu* create(MenuItem* item, ...);
    // A menu of these items.
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;

    // Whether the menu takes touches at all.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Drops the menu's own listener for good; the owner forwards touches from then on.
    void removeTouchListener();
    // True while the menu's own listener is in use.
    bool hasTouchListener() const { return _ownListener.isRegistered(); }

    // Touch phases; the menu's own listener calls them, an owner may call them instead.
    // Began returns true when the touch landed on an enabled, visible item.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // The item currently selected by a touch, or null.
    MenuItem* getSelectedItem() const { return _selectedItem; }

    void onEnter() override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

protected:
    Menu() = default;
    // The topmost enabled, visible item under the touch, or null.
    MenuItem* getItemForTouch(Touch* touch) const;
    void setSelectedItem(MenuItem* item);

    enum class State { WAITING, TRACKING_TOUCH, REFUSED_TOUCH };
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;
    bool _enabled = true;
    OwnTouchListener _ownListener;
};

}  // namespace eng
