// A full-screen container with touch and key conveniences: turn them on and override
// the virtual handlers.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/OwnTouchListener.h"

namespace eng {

class EventListenerKeyboard;

class Layer : public Node {
public:
    KV_CREATE_FUNC(Layer)
    bool init() override;
    ~Layer() override;

    // Registers (or drops) a one-by-one touch listener calling the virtual handlers below.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return _touchListener.isRegistered(); }
    // Whether the layer's touch listener swallows what it claims (default true).
    void setSwallowsTouches(bool on);
    // Registers (or drops) a keyboard listener calling onKeyPressed/onKeyReleased.
    void setKeyboardEnabled(bool on);

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onKeyPressed(EventKeyboard::KeyCode code, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode code, Event* event);

private:
    OwnTouchListener _touchListener;
    EventListenerKeyboard* _keyboardListener = nullptr;
};

}  // namespace eng
