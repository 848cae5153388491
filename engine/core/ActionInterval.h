// Actions that take time: moves, scales, rotations, fades, tints, delays and the composites
// (Sequence, Spawn, Repeat, RepeatForever).
#pragma once

#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Color.h"
#include "engine/core/Vec2.h"

namespace eng {

// Moves the node to an absolute position. Moves stack: if something else moves the node
// meanwhile (another move, a drag), that offset is kept on top of this movement.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _start, _delta, _end, _previous;
    bool _absolute = true;
    bool _disturbed = false;
};

// Moves the node by an offset from where it is when the action starts.
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
};

// Scales the node to absolute factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _startX = 1.f, _startY = 1.f, _endX = 1.f, _endY = 1.f, _argX = 1.f, _argY = 1.f;
};

// Multiplies the node's scale.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
};

// Rotates to an absolute angle (degrees, clockwise) along the shorter way.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _to = 0.f, _start = 0.f, _diff = 0.f;
};

// Rotates by an angle (degrees, clockwise).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _by = 0.f, _start = 0.f;
};

// Changes the node's opacity to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255, _from = 255;
};

// Fades to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

// Fades to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

// Changes the node's colour to a value.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B _to, _from;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    void update(float) override {}
};

// Runs actions one after another. Steps of zero duration run in order within one frame;
// time left over when a step ends goes to the next step in the same frame.
class Sequence : public ActionInterval {
public:
    // Takes actions up to the first nullptr: Sequence::create(a, b, c, nullptr).
    template <typename... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        std::vector<FiniteTimeAction*> list{first, static_cast<FiniteTimeAction*>(rest)...};
        return createWithList(list);
    }
    // Takes every non-null action of the list.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) {
        return createWithList(actions);
    }
    static Sequence* createWithList(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<FiniteTimeAction*> _actions;
    std::vector<float> _ends;
    size_t _current = 0;
    bool _currentStarted = false;
};

// Runs actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    // Takes actions up to the first nullptr.
    template <typename... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        std::vector<FiniteTimeAction*> list{first, static_cast<FiniteTimeAction*>(rest)...};
        return createWithList(list);
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) {
        return createWithList(actions);
    }
    static Spawn* createWithList(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<FiniteTimeAction*> _actions;
    std::vector<bool> _finished;
    bool _begun = false;
};

// Runs an action a number of times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return _inner; }

protected:
    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 1;
    unsigned int _completed = 0;
    bool _innerStarted = false;
};

// Runs an action again and again until stopped.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    ActionInterval* getInnerAction() const { return _inner; }

protected:
    ActionInterval* _inner = nullptr;
};

}  // namespace eng
