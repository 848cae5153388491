/*
 * Each instant action does its whole work in update() and ignores the progress value. create()
 * stores the settings and returns an autoreleased action, and clone() builds a fresh one from the
 * same settings, without the target. Actions that change a node do nothing while no target is
 * bound, and the two that call a function skip an empty one.
 */
#include "engine/core/ActionInstant.h"

#include "engine/core/Node.h"

namespace eng {

namespace {}  // namespace

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    auto* a = new CallFunc();
    a->_fn = fn;
    return autoreleased(a);
}

CallFunc* CallFunc::clone() const {
    return create(_fn);
}

void CallFunc::update(float) {
    if (_fn) {
        // Copy: the call may stop (and free) this action.
        auto fn = _fn;
        // Nothing after this call may use members, since the action may be gone by then.
        fn();
    }
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
    auto* a = new CallFuncN();
    a->_fn = fn;
    return autoreleased(a);
}

CallFuncN* CallFuncN::clone() const {
    return create(_fn);
}

void CallFuncN::update(float) {
    if (_fn) {
        auto fn = _fn;
        // The node is passed as bound at this moment; it is null if update() runs without a
        // target.
        fn(_target);
    }
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->_position = position;
    return autoreleased(a);
}

Place* Place::clone() const {
    return create(_position);
}

void Place::update(float) {
    if (_target) {
        _target->setPosition(_position);
    }
}

Show* Show::create() {
    return autoreleased(new Show());
}
Show* Show::clone() const {
    return create();
}
void Show::update(float) {
    if (_target) {
        _target->setVisible(true);
    }
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
Hide* Hide::clone() const {
    return create();
}
void Hide::update(float) {
    if (_target) {
        _target->setVisible(false);
    }
}

ToggleVisibility* ToggleVisibility::create() {
    return autoreleased(new ToggleVisibility());
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
void ToggleVisibility::update(float) {
    if (_target) {
        // Depends on the state found, so running it twice restores the original visibility.
        _target->setVisible(!_target->isVisible());
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->_cleanup = cleanup;
    return autoreleased(a);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(_cleanup);
}

void RemoveSelf::update(float) {
    if (_target) {
        _target->removeFromParentAndCleanup(_cleanup);
    }
}

}  // namespace eng
