/*
 * Gives a screen-sized node optional touch and key input. Switching an input on registers a
 * listener that forwards to the virtual handlers; switching it off, or destroying the layer, drops
 * it. The handlers here are empty defaults, so a subclass overrides the ones it needs.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"

namespace eng {

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    // At scale 1 the bottom-left corner sits on the position, while scaling and rotation still
    // pivot on the centre.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

Layer::~Layer() {
    // The key callbacks hold a raw this, so they must be unregistered before the object goes.
    setTouchEnabled(false);
    setKeyboardEnabled(false);
}

void Layer::setTouchEnabled(bool on) {
    if (on) {
        _touchListener.activate(this);
    } else {
        _touchListener.deactivate();
    }
}

void Layer::setSwallowsTouches(bool on) {
    _touchListener.setSwallowTouches(on);
}

void Layer::setKeyboardEnabled(bool on) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    if (on && !_keyboardListener) {
        _keyboardListener = EventListenerKeyboard::create();
        // This extra reference keeps the pointer valid for the later removal. A non-null pointer
        // also means "on", so repeated calls change nothing.
        _keyboardListener->retain();
        _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) {
            onKeyPressed(k, e);
        };
        _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) {
            onKeyReleased(k, e);
        };
        d->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
    } else if (!on && _keyboardListener) {
        d->removeEventListener(_keyboardListener);
        _keyboardListener->release();
        _keyboardListener = nullptr;
    }
}

bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

}  // namespace eng
