#pragma once
// extension::Control: the base of controls that report named events (a slider's value
// change, touches on it) to handlers registered per event kind.

#include "engine/core/Core.h"

#include <functional>
#include <vector>

namespace eng {
namespace extension {

class Control : public Layer {
public:
    enum class EventType {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,
    };
    using Handler = std::function<void(Ref* sender, EventType event)>;

    bool init() override;

    // Calls `handler` whenever `event` happens; `target` only identifies the registration
    // for removal (not retained).
    void addTargetWithActionForControlEvents(Ref* target, Handler handler, EventType event);
    // Drops the registrations of `target` for `event`.
    void removeTargetWithActionForControlEvents(Ref* target, EventType event);
    // Calls every handler registered for `event`, in registration order.
    void sendActionsForControlEvents(EventType event);

    // A disabled control takes no touches.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // True while a finger holds the control.
    bool isSelected() const { return _selected; }

protected:
    Control() = default;
    // True if the touch lies on the control (its bounding box in the parent).
    virtual bool isTouchInside(Touch* touch) const;
    // True if the control and its ancestors are visible.
    bool isVisibleInTree() const;

    struct Registration {
        Ref* target;
        Handler handler;
        EventType event;
    };
    std::vector<Registration> _handlers;
    bool _enabled = true;
    bool _selected = false;
};

}  // namespace extension
}  // namespace eng
