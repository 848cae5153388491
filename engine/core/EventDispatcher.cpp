/*
 * Keeps the registered listeners and the touches now down, and hands each event to the listeners
 * in turn. For every event orderedListeners() builds a fresh list: negative fixed priorities, then
 * listeners bound to nodes from the topmost down, then positive priorities. The list is retained
 * for the dispatch and isActive() is asked again before each call, so handlers may add, remove or
 * pause listeners meanwhile. Touches take their own path through trackTouch(), deliverTouch() and
 * forgetTouch(), since a listener hears the later phases of a touch only if it claimed the start.
 */
#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"

namespace eng {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    for (auto& kv : _touches) {
        kv.second->release();
    }
    for (EventListener* l : _listeners) {
        l->_registered = false;
        l->release();
    }
}

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    listener->_registered = true;
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->_registered) {
        return;
    }
    if (!listener->checkAvailable()) {
        logWarning("EventDispatcher: listener without a handler is ignored");
        return;
    }
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_paused = false;
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->_registered) {
        return;
    }
    if (!listener->checkAvailable()) {
        logWarning("EventDispatcher: listener without a handler is ignored");
        return;
    }
    listener->_node = nullptr;
    // Zero is what listeners bound to a node carry, so a fixed priority of 0 becomes 1 and shares
    // its place with those that asked for 1, in the order they were added.
    listener->_fixedPriority = priority == 0 ? 1 : priority;
    listener->_paused = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& name, const std::function<void(EventCustom*)>& cb) {
    EventListenerCustom* l = EventListenerCustom::create(name, cb);
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) {
        return;
    }
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) {
        return;
    }
    _listeners.erase(it);
    listener->_registered = false;
    listener->_node = nullptr;
    if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
        // Without this, a listener added again while the finger is still down would get the moves
        // and the end of a touch it accepted in its former registration.
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimed.clear();
    }
    // A dispatch in progress holds its own reference, so this cannot free a running handler.
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) {
        return;
    }
    // Collected first because removeEventListener() erases from _listeners, which would invalidate
    // a loop over it.
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners) {
        if (l->_node == node) {
            doomed.push_back(l);
        }
    }
    for (EventListener* l : doomed) {
        removeEventListener(l);
    }
    if (recursive) {
        for (Node* c : node->getChildren()) {
            removeEventListenersForTarget(c, true);
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners) {
        if (l->getType() == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(l)->_eventName == name) {
            doomed.push_back(l);
        }
    }
    for (EventListener* l : doomed) {
        removeEventListener(l);
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all(_listeners);
    for (EventListener* l : all) {
        removeEventListener(l);
    }
    // Touches still down go without a CANCELLED phase. Their later moves and ends find no entry in
    // trackTouch() and are dropped.
    for (auto& kv : _touches) {
        kv.second->release();
    }
    _touches.clear();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    for (EventListener* l : _listeners) {
        if (l->_node == node) {
            l->_paused = true;
        }
    }
    if (recursive && node) {
        for (Node* c : node->getChildren()) {
            pauseEventListenersForTarget(c, true);
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    for (EventListener* l : _listeners) {
        if (l->_node == node) {
            l->_paused = false;
        }
    }
    if (recursive && node) {
        for (Node* c : node->getChildren()) {
            resumeEventListenersForTarget(c, true);
        }
    }
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    // Listeners bound to a node are left alone, since drawing order ranks them. A change takes
    // effect with the next event, as a running dispatch keeps the list it has already sorted.
    if (listener && listener->_registered && !listener->_node) {
        listener->_fixedPriority = fixedPriority == 0 ? 1 : fixedPriority;
    }
}

// Asked right before each call and not when the list is built, so a listener that an earlier
// handler removed, disabled or paused is skipped within the same event. One bound to a node also
// needs that node to be running in the current scene.
bool EventDispatcher::isActive(const EventListener* l) const {
    if (!l->_registered || !l->_enabled || l->_paused) {
        return false;
    }
    if (l->_node) {
        Scene* running = Director::getInstance()->getRunningScene();
        return l->_node->isRunning() && running && l->_node->getScene() == running;
    }
    return true;
}

// Listeners with priorities 3, -5 and 1 plus two on nodes come out as -5, the upper node, the
// lower node, 1, 3. Equal fixed priorities keep the order of adding, while on one node it is
// reversed. A customName may be given only with the CUSTOM type, as the cast relies on it.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Type type,
                                                              const std::string* customName) {
    std::vector<EventListener*> before, graph, after;
    for (EventListener* l : _listeners) {
        if (l->getType() != type) {
            continue;
        }
        if (customName && static_cast<EventListenerCustom*>(l)->_eventName != *customName) {
            continue;
        }
        if (l->_node) {
            graph.push_back(l);
        } else if (l->_fixedPriority < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->_fixedPriority != b->_fixedPriority ? a->_fixedPriority < b->_fixedPriority
                                                      : a->_order < b->_order;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    if (!graph.empty()) {
        // Rank nodes by drawing order: the last drawn (topmost) is asked first.
        std::unordered_map<const Node*, size_t> rank;
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            std::vector<Node*> order;
            scene->collectInDrawOrder(order);
            for (size_t i = 0; i < order.size(); ++i) {
                rank[order[i]] = i;
            }
        }
        // Drops listeners whose node is not in the running scene's draw order, and all of them if
        // no scene runs. After this each remaining node has a rank, so the lookups in the sort
        // never insert a default 0.
        graph.erase(std::remove_if(graph.begin(), graph.end(),
                                   [&](const EventListener* l) { return !rank.count(l->_node); }),
                    graph.end());
        std::stable_sort(graph.begin(), graph.end(),
                         [&](const EventListener* a, const EventListener* b) {
                             size_t ra = rank[a->_node], rb = rank[b->_node];
                             // Several listeners on one node: the one added later is asked first,
                             // like a node added later on top.
                             return ra != rb ? ra > rb : a->_order > b->_order;
                         });
    }

    std::vector<EventListener*> all;
    all.reserve(before.size() + graph.size() + after.size());
    all.insert(all.end(), before.begin(), before.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), after.begin(), after.end());
    return all;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    dispatchTouch(EventTouch::EventCode::BEGAN, id, location);
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    dispatchTouch(EventTouch::EventCode::MOVED, id, location);
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    dispatchTouch(EventTouch::EventCode::ENDED, id, location);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    dispatchTouch(EventTouch::EventCode::CANCELLED, id, location);
}

// Returns the Touch that stands for this finger, or null for a move, end or cancel whose start was
// not seen or that is already over; dispatchTouch() then tells nobody.
Touch* EventDispatcher::trackTouch(EventTouch::EventCode code, int id, const Vec2& location) {
    auto found = _touches.find(id);
    if (code != EventTouch::EventCode::BEGAN) {
        if (found == _touches.end()) {
            return nullptr;
        }
        found->second->moveTo(location);
        return found->second;
    }
    if (found != _touches.end()) {
        // A second "down" for a finger that is already down: end the old one first.
        dispatchTouch(EventTouch::EventCode::CANCELLED, id, found->second->getLocation());
    }
    auto* touch = new Touch();
    touch->setTouchInfo(id, location);
    _touches[id] = touch;
    return touch;
}

// The return value says whether the next listener is asked. If the upper of two listeners claims
// and swallows the start, the round ends there, so the lower one never claims and is passed over
// in later phases too. If the upper claims without swallowing, both can claim and both get the
// moves.
bool EventDispatcher::deliverTouch(EventListenerTouchOneByOne& l, EventTouch& event, Touch* touch,
                                   int id) {
    const EventTouch::EventCode code = event.getEventCode();
    if (code == EventTouch::EventCode::BEGAN) {
        const bool claimed = l.onTouchBegan && l.onTouchBegan(touch, &event);
        // The handler may have cancelled this touch: then nobody else hears of it.
        auto current = _touches.find(id);
        // The pointer is compared as well as the id, because the handler may have ended this touch
        // and started another under the same number.
        if (current == _touches.end() || current->second != touch) {
            return false;
        }
        // A handler that removed its own listener had its claims cleared by that; a claim stored
        // now would be left over for a later registration.
        if (claimed && l._registered) {
            l._claimed.insert(id);
        }
        return !(claimed && l._swallow);
    }
    if (!l._claimed.count(id)) {
        return true;
    }
    if (code == EventTouch::EventCode::MOVED) {
        if (l.onTouchMoved) {
            l.onTouchMoved(touch, &event);
        }
        return !l._swallow;
    }
    // Given up before the handler runs, so a cancelAllTouches() called from it does not reach this
    // listener a second time for the same touch.
    l._claimed.erase(id);
    // A copy: the handler may replace itself.
    auto handler = code == EventTouch::EventCode::ENDED ? l.onTouchEnded : l.onTouchCancelled;
    if (handler) {
        handler(touch, &event);
    }
    return true;
}

void EventDispatcher::forgetTouch(int id, Touch* touch) {
    // Also covers listeners that did not get the end, such as paused ones. A stale claim would
    // send them the moves of the next touch with this id even if they refused its start.
    for (EventListener* l : _listeners) {
        if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
            static_cast<EventListenerTouchOneByOne*>(l)->_claimed.erase(id);
        }
    }
    auto it = _touches.find(id);
    // If a handler already cancelled this touch, the nested call has removed and released it, and
    // nothing is left to do here.
    if (it != _touches.end() && it->second == touch) {
        _touches.erase(it);
        touch->release();
    }
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location) {
    Touch* touch = trackTouch(code, id, location);
    if (!touch) {
        return;
    }
    const RefPtr<Touch> holdTouch(touch);  // a handler may cancel it
    // While disabled, touches are still tracked and forgotten and only the listeners are left out,
    // so the stored positions are current once events are enabled again.
    if (_enabled) {
        EventTouch event(code);
        // Held: a handler may remove any listener.
        const auto list =
            retainAll(orderedListeners(EventListener::Type::TOUCH_ONE_BY_ONE, nullptr));
        ++_dispatching;
        for (const RefPtr<EventListener>& base : list) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
            if (event.isStopped()) {
                break;
            }
            if (!isActive(l)) {
                continue;
            }
            // A handler may remove its own node (or an ancestor) and drop the last reference:
            // the node lives until the call returns, as the listener does.
            const RefPtr<Node> keepNode(l->_node);
            event.setCurrentTarget(l->_node);
            if (!deliverTouch(*l, event, touch, id)) {
                break;
            }
        }
        --_dispatching;
    }
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        forgetTouch(id, touch);
    }
}

void EventDispatcher::carryActiveTouches(const Vec2& by) {
    for (auto& entry : _touches) {
        entry.second->carry(by);
    }
}

void EventDispatcher::cancelAllTouches() {
    // Copied first because each cancel removes its entry from _touches. A touch that a handler
    // cancels meanwhile is then unknown to trackTouch() and passed over.
    std::vector<std::pair<int, Vec2>> active;
    for (auto& kv : _touches) {
        active.emplace_back(kv.first, kv.second->getLocation());
    }
    for (auto& a : active) {
        dispatchTouch(EventTouch::EventCode::CANCELLED, a.first, a.second);
    }
}

void EventDispatcher::dispatchKeyboard(EventKeyboard::KeyCode code, bool pressed) {
    EventKeyboard event(code, pressed);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchMouseScroll(const Vec2& location, float scrollX, float scrollY) {
    EventMouse event(location, scrollX, scrollY);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack and delivery is finished when this returns, so userData has to
    // stay valid only until then and a handler must not keep the event.
    EventCustom event(name);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// Unlike with touches, nothing is claimed or swallowed here: each active listener of the matching
// type is called until one stops the event. An event passed in already stopped reaches nobody.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || !event) {
        return;
    }
    std::vector<EventListener*> list;
    if (event->getType() == Event::Type::KEYBOARD) {
        list = orderedListeners(EventListener::Type::KEYBOARD, nullptr);
    } else if (event->getType() == Event::Type::MOUSE) {
        list = orderedListeners(EventListener::Type::MOUSE, nullptr);
    } else if (event->getType() == Event::Type::CUSTOM) {
        list = orderedListeners(EventListener::Type::CUSTOM,
                                &static_cast<EventCustom*>(event)->getEventName());
    } else {
        return;  // touches come through dispatchTouch*
    }
    const auto held = retainAll(list);  // a handler may remove any listener
    ++_dispatching;
    for (const RefPtr<EventListener>& entry : held) {
        EventListener* l = entry.get();
        if (event->isStopped()) {
            break;
        }
        if (!isActive(l)) {
            continue;
        }
        RefPtr<Node> keepNode(l->_node);  // as for touches
        event->setCurrentTarget(l->_node);
        if (event->getType() == Event::Type::KEYBOARD) {
            auto* kl = static_cast<EventListenerKeyboard*>(l);
            auto* ke = static_cast<EventKeyboard*>(event);
            // Copied so that a handler can replace or clear its own callback while it is running.
            auto fn = ke->isPressed() ? kl->onKeyPressed : kl->onKeyReleased;
            if (fn) {
                fn(ke->getKeyCode(), event);
            }
        } else if (event->getType() == Event::Type::MOUSE) {
            // The location is not tested against the listener's node; a handler that cares where
            // the wheel turned has to compare getLocation() itself.
            auto fn = static_cast<EventListenerMouse*>(l)->onMouseScroll;
            if (fn) {
                fn(static_cast<EventMouse*>(event));
            }
        } else {
            auto* cl = static_cast<EventListenerCustom*>(l);
            auto fn = cl->_callback;
            if (fn) {
                fn(static_cast<EventCustom*>(event));
            }
        }
    }
    --_dispatching;
}

}  // namespace eng
