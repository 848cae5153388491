#pragma once

#include <functional>

#include "engine/ui/Widget.h"

namespace eng {
class MenuItem;
class Node;
}  // namespace eng

// Keeps a screen's or a pop-up's buttons from taking taps until the finger that opened it has
// lifted and kSeconds have passed since it appeared: a double tap on the button that opened
// it must not press the button lying under it here. A touch that begins while guarded is
// dropped with everything that follows it, even once the guard is over.
class TapGuard {
public:
    // Over half a second, so a second tap half a second after the first still falls inside.
    static constexpr float kSeconds = 0.6f;

    // Starts the guard now, as `owner` appears; the finger's lift is watched on its scheduler.
    // The first screen at launch, which no finger opened, is not guarded.
    void arm(eng::Node* owner);
    // Stops watching (the owner leaves the scene).
    void disarm(eng::Node* owner);
    // True while buttons take no tap.
    bool isGuarded() const;

    // The one way a button is bound: routes its touch events to `callback`, except touches that
    // began while guarded. Null `button`: nothing.
    void bind(eng::ui::Widget* button, eng::ui::Widget::TouchCallback callback);
    // Guards a widget whose events are wired elsewhere (a check box's own event), or a menu's
    // item.
    void guard(eng::ui::Widget* widget);
    void guard(eng::MenuItem* item);
    // The check a widget's or an item's touch gate runs (true: the touch may begin); for items
    // made later, as a grid's.
    std::function<bool()> gate() const {
        return [this] { return !isGuarded(); };
    }

private:
    double m_armedAt = -1.0e9;
    bool m_bFingerLifted = true;
};
