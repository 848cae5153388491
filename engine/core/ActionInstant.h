// Actions that happen at once: calling a function, placing, showing, hiding, removing.
#pragma once

#include <functional>

#include "engine/core/Action.h"
#include "engine/core/Vec2.h"

namespace eng {

// Calls a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& fn);
    CallFunc* clone() const override;
    void update(float t) override;

protected:
    std::function<void()> _fn;
};

// Calls a function with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& fn);
    CallFuncN* clone() const override;
    void update(float t) override;

protected:
    std::function<void(Node*)> _fn;
};

// Sets the position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

protected:
    Vec2 _position;
};

// Makes the node visible.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

// Makes the node invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

// Flips the visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    void update(float t) override;
};

// Removes the node from its parent (with cleanup by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

protected:
    bool _cleanup = true;
};

}  // namespace eng
