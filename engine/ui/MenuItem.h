#pragma once
// MenuItem: something a Menu can activate. It is selected while a finger rests on it and
// activated (its callback runs) when the finger is lifted over it.

#include "engine/core/Core.h"

#include <functional>

namespace eng {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    // An item without a picture that calls `callback` when activated.
    static MenuItem* create(Callback callback = nullptr);
    bool init() override;

    // Runs the callback (if enabled).
    virtual void activate();
    // The finger came onto the item.
    virtual void selected();
    // The finger left the item, or the touch ended.
    virtual void unselected();
    bool isSelected() const { return _selected; }
    // A disabled item is never selected nor activated.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // The callback run by activate().
    void setCallback(Callback callback) { _callback = std::move(callback); }
    // Asked as a touch begins on the item: false takes that touch and ignores it to its end.
    void setTouchGate(std::function<bool()> gate) { _touchGate = std::move(gate); }
    // Whether a touch beginning now may select the item (true without a gate).
    bool passesTouchGate() const { return !_touchGate || _touchGate(); }
    // The item's rectangle in its parent's space.
    Rect rect() const;

protected:
    MenuItem() = default;
    bool initWithCallback(Callback callback);

    bool _selected = false;
    bool _enabled = true;
    Callback _callback;
    std::function<bool()> _touchGate;
};

}  // namespace eng
