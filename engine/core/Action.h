// Base classes of actions: something that changes a node over time.
//
// Timing is frame-granular and predictable: every frame adds its dt to an interval action's
// elapsed time (the first frame after runAction included), and the action ends on the frame
// whose total reaches its duration (within 0.1 ms, so sums of 1/60 s land where expected).
// The end state is applied exactly (update(1)).
#pragma once

#include "engine/core/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static const int INVALID_TAG = -1;
    // Slack when comparing elapsed time with a duration, in seconds.
    static constexpr float TIME_EPSILON = 1e-4f;

    // A fresh, unstarted copy (autoreleased).
    virtual Action* clone() const = 0;
    // True once the action has nothing left to do.
    virtual bool isDone() const;
    // Binds the action to its node and resets its progress.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped; unbinds the target.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies progress t in 0..1.
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

// An action with a known duration (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }

protected:
    float _duration = 0.f;
};

// An action that takes time.
class ActionInterval : public FiniteTimeAction {
public:
    // Sets the duration (negative becomes 0).
    bool initWithDuration(float d);
    // Seconds run so far.
    float getElapsed() const { return _elapsed; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    float _elapsed = 0.f;
    bool _started = false;
};

// An action that happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool _done = false;
};

}  // namespace eng
