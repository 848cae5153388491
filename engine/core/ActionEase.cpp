/*
 * Easing passes progress through a curve before handing it to a retained inner interval action.
 * Start and stop are forwarded, so both actions follow the same node, while the wrapper alone
 * keeps time and drives the inner one through update(). The concrete eases differ in their ease()
 * curve; two macros generate their create() and clone().
 */
#include "engine/core/ActionEase.h"

#include <cmath>

namespace eng {

namespace {
// Finishes a create(): hands out the ease autoreleased, or deletes it and returns nullptr when
// there was no inner action to wrap.
template <typename T>
T* wrap(T* e, ActionInterval* inner) {
    if (!inner) {
        delete e;
        return nullptr;
    }
    return autoreleased(e);
}

// Four parabolas that meet at 1. The factor 7.5625 is 2.75 squared, so the first reaches 1 at t =
// 1/2.75; the later ones dip to 0.75, 0.9375 and 0.984375 before returning to 1.
float bounceTime(float t) {
    if (t < 1.f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

constexpr float kPi = 3.14159265358979f;
}  // namespace

ActionEase::~ActionEase() {
    if (_inner) {
        _inner->release();
    }
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        return false;
    }
    action->retain();
    _inner = action;
    // The duration is copied once, so changing the inner action's duration later does not alter
    // the ease.
    initWithDuration(action->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // From t = 1 the curve is bypassed, so rounding in sin, cos or pow cannot leave the inner
    // action short of its end state.
    _inner->update(t >= 1.f ? 1.f : ease(t));
}

#define KV_EASE_SIMPLE(Name)                                          \
    Name* Name::create(ActionInterval* action) {                      \
        auto* e = new Name();                                         \
        e->initWithAction(action);                                    \
        return wrap(e, action);                                       \
    }                                                                 \
    Name* Name::clone() const {                                       \
        return create(static_cast<ActionInterval*>(_inner->clone())); \
    }

#define KV_EASE_RATE(Name)                                                   \
    Name* Name::create(ActionInterval* action, float rate) {                 \
        auto* e = new Name();                                                \
        e->initWithAction(action);                                           \
        e->_rate = rate;                                                     \
        return wrap(e, action);                                              \
    }                                                                        \
    Name* Name::clone() const {                                              \
        return create(static_cast<ActionInterval*>(_inner->clone()), _rate); \
    }

KV_EASE_SIMPLE(EaseBounceOut)
KV_EASE_SIMPLE(EaseBounceIn)
KV_EASE_SIMPLE(EaseSineInOut)
KV_EASE_SIMPLE(EaseSineOut)
KV_EASE_SIMPLE(EaseSineIn)
KV_EASE_SIMPLE(EaseBackOut)
KV_EASE_RATE(EaseIn)
KV_EASE_RATE(EaseOut)
KV_EASE_RATE(EaseInOut)

float EaseBounceOut::ease(float t) const {
    return bounceTime(t);
}
float EaseBounceIn::ease(float t) const {
    return 1.f - bounceTime(1.f - t);
}
float EaseSineInOut::ease(float t) const {
    return -0.5f * (std::cos(kPi * t) - 1.f);
}
float EaseSineOut::ease(float t) const {
    return std::sin(t * kPi / 2.f);
}
float EaseSineIn::ease(float t) const {
    return 1.f - std::cos(t * kPi / 2.f);
}
float EaseIn::ease(float t) const {
    return std::pow(t, _rate);
}
float EaseOut::ease(float t) const {
    return std::pow(t, 1.f / _rate);
}
float EaseInOut::ease(float t) const {
    // Each half covers half the range: with rate 2, t = 0.25 gives 0.5 * 0.5^2 = 0.125 and t =
    // 0.75 gives 1 - 0.5 * 0.5^2 = 0.875.
    t *= 2.f;
    if (t < 1.f) {
        return 0.5f * std::pow(t, _rate);
    }
    return 1.f - 0.5f * std::pow(2.f - t, _rate);
}
float EaseBackOut::ease(float t) const {
    const float overshoot = 1.70158f;
    // Shifted to -1..0, the cubic starts at 0 and ends at 1 but passes 1 on the way: t = 0.5 gives
    // about 1.088, so the inner action must accept progress above 1.
    t -= 1.f;
    return t * t * ((overshoot + 1.f) * t + overshoot) + 1.f;
}

}  // namespace eng
