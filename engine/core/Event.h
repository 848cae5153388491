// Events handed to listeners: touches, keys, the mouse wheel and named custom events.
#pragma once

#include <string>

#include "engine/core/Vec2.h"

namespace eng {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, MOUSE, CUSTOM };
    explicit Event(Type t) : _type(t) {}
    virtual ~Event() = default;
    Type getType() const { return _type; }
    // Stops the event from reaching further listeners.
    // No listener after the current one hears of this event (for a touch: of this phase).
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the scene-graph listener being called (null for fixed priority).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* n) { _currentTarget = n; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(EventCode c) : Event(Type::TOUCH), _code(c) {}
    EventCode getEventCode() const { return _code; }

private:
    EventCode _code;
};

class EventKeyboard : public Event {
public:
    // Key codes; the device's back key shares 6 with escape.
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_ESCAPE = 6,
        KEY_BACK = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_BACK_TAB = 9,
        KEY_RETURN = 10,
        KEY_MENU = 15,
        KEY_SPACE = 59,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        KEY_ENTER = 35,
        KEY_0 = 76,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        KEY_A = 124,
        KEY_B,
        KEY_C,
        KEY_D,
        KEY_E,
        KEY_F,
        KEY_G,
        KEY_H,
        KEY_I,
        KEY_J,
        KEY_K,
        KEY_L,
        KEY_M,
        KEY_N,
        KEY_O,
        KEY_P,
        KEY_Q,
        KEY_R,
        KEY_S,
        KEY_T,
        KEY_U,
        KEY_V,
        KEY_W,
        KEY_X,
        KEY_Y,
        KEY_Z,
    };
    EventKeyboard(KeyCode code, bool pressed)
        : Event(Type::KEYBOARD), _key(code), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _key; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _key;
    bool _pressed;
};

// A turn of the mouse wheel over a point (world design units). Positive y is a turn away
// from the user, positive x a tilt to the right; one notch is 1.
class EventMouse : public Event {
public:
    EventMouse(const Vec2& location, float scrollX, float scrollY)
        : Event(Type::MOUSE), _location(location), _scrollX(scrollX), _scrollY(scrollY) {}
    const Vec2& getLocation() const { return _location; }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

private:
    Vec2 _location;
    float _scrollX;
    float _scrollY;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name) : Event(Type::CUSTOM), _name(name) {}
    const std::string& getEventName() const { return _name; }
    void setUserData(void* data) { _data = data; }
    void* getUserData() const { return _data; }

private:
    std::string _name;
    void* _data = nullptr;
};

}  // namespace eng
