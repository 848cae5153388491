// Easing wrappers: they run an inner interval action with reshaped progress.
#pragma once

#include "engine/core/Action.h"

namespace eng {

// Base of the eases: same duration as the inner action.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return _inner; }
    // The reshaped progress for t.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* _inner = nullptr;
};

// Bounces at the end like a dropped ball.
class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    EaseBounceOut* clone() const override;
    float ease(float t) const override;
};

// Bounces at the start.
class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* action);
    EaseBounceIn* clone() const override;
    float ease(float t) const override;
};

// Slow start and end along a sine.
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;
    float ease(float t) const override;
};

// Slow end along a sine.
class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    EaseSineOut* clone() const override;
    float ease(float t) const override;
};

// Slow start along a sine.
class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    EaseSineIn* clone() const override;
    float ease(float t) const override;
};

// t^rate: slow start.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    float ease(float t) const override;

protected:
    float _rate = 2.f;
};

// t^(1/rate): slow end.
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    float ease(float t) const override;

protected:
    float _rate = 2.f;
};

// Slow start and end with power rate.
class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    float ease(float t) const override;

protected:
    float _rate = 2.f;
};

// Overshoots a little, then settles.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    float ease(float t) const override;
};

}  // namespace eng
