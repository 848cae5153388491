// Routes touches, keys, mouse wheel turns and custom events to listeners.
//
// Order for every event: fixed priorities below zero (lowest first), then scene-graph
// listeners from the topmost drawn node down, then fixed priorities above zero (lowest
// first); equal priorities in the order they were added. Scene-graph listeners only hear
// events while their node runs in the current scene and is not paused. Listeners added
// during a dispatch hear the next event; listeners removed during a dispatch (even from
// inside their own handler) hear nothing more and stay alive until the handler returns.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/Vec2.h"

namespace eng {

class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // Registers listener for node (retains it). Ignored if already registered.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers listener with a fixed priority (not 0; 0 is treated as 1).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // Shortcut: a custom listener at fixed priority 1; returns it.
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                const std::function<void(EventCustom*)>& cb);
    void removeEventListener(EventListener* listener);
    // Removes every listener tied to node (and its children when recursive).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    // Changes a fixed-priority listener's priority.
    void setPriority(EventListener* listener, int fixedPriority);
    // Turns all dispatching off or on.
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }

    // Touch input in world design units.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    // Sends cancelled to the claimers of every active touch and forgets the touches.
    void cancelAllTouches();
    // The world moved by `by` under the fingers that are down (a resize laid the screen out
    // again): every active touch's points go along.
    void carryActiveTouches(const Vec2& by);
    // Number of fingers currently down.
    size_t getActiveTouchCount() const { return _touches.size(); }

    void dispatchKeyboard(EventKeyboard::KeyCode code, bool pressed);
    // A mouse wheel turn at a world design point (see EventMouse for the signs).
    void dispatchMouseScroll(const Vec2& location, float scrollX, float scrollY);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    void dispatchEvent(Event* event);

    // Number of registered listeners (all kinds).
    size_t getListenerCount() const { return _listeners.size(); }

private:
    std::vector<EventListener*> orderedListeners(EventListener::Type type,
                                                 const std::string* customName);
    bool isActive(const EventListener* l) const;
    void addListener(EventListener* listener);
    void dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location);
    // The touch `id` for this phase (a new one when it begins), or null for a finger nobody
    // knows (never down, or cancelled).
    Touch* trackTouch(EventTouch::EventCode code, int id, const Vec2& location);
    // Hands the phase to one listener; false when listeners after it must not hear of it.
    bool deliverTouch(EventListenerTouchOneByOne& listener, EventTouch& event, Touch* touch,
                      int id);
    // After an end or a cancel: no listener claims the touch any more and it is dropped.
    void forgetTouch(int id, Touch* touch);

    std::vector<EventListener*> _listeners;
    std::map<int, Touch*> _touches;
    uint64_t _nextOrder = 1;
    int _dispatching = 0;
    bool _enabled = true;
};

}  // namespace eng
