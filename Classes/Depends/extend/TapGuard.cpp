/*
 * Holds back touches on a screen's controls until two conditions are met: the opening finger has
 * lifted and a minimum time has passed. arm records the start time and, if a finger is down, polls
 * for its lift on the owner's scheduler. The gates handed to widgets and menu items ask isGuarded
 * on each call, so they follow later changes of that state.
 */
#include "Classes/Depends/extend/TapGuard.h"

#include "engine/core/Core.h"
#include "engine/ui/MenuItem.h"

namespace {
const char* const kLiftWatchKey = "TapGuard::liftWatch";
}  // namespace

void TapGuard::arm(eng::Node* owner) {
    eng::Director* director = eng::Director::getInstance();
    if (director->isEnteringFirstScene()) {
        // The first screen at launch: no finger opened it, so its buttons answer at once.
        m_armedAt = -1.0e9;
        m_bFingerLifted = true;
        return;
    }
    m_armedAt = director->getTotalTime();
    m_bFingerLifted = director->getEventDispatcher()->getActiveTouchCount() == 0;
    if (m_bFingerLifted || owner == nullptr) {
        return;
    }
    // The finger that opened the owner is still down: watch for its lift.
    owner->schedule(
        [this, owner](float) {
            // Waits for the count of all active touches to reach zero, then removes itself.
            if (eng::Director::getInstance()->getEventDispatcher()->getActiveTouchCount() == 0) {
                m_bFingerLifted = true;
                owner->unschedule(kLiftWatchKey);
            }
        },
        0.f, kLiftWatchKey);
}

void TapGuard::disarm(eng::Node* owner) {
    if (owner != nullptr) {
        owner->unschedule(kLiftWatchKey);
    }
}

bool TapGuard::isGuarded() const {
    // Armed at 10.0 with the finger lifted at 10.2, the guard ends at 10.6; lifted at 11.0, it
    // ends then.
    return !m_bFingerLifted || eng::Director::getInstance()->getTotalTime() - m_armedAt < kSeconds;
}

void TapGuard::bind(eng::ui::Widget* button, eng::ui::Widget::TouchCallback callback) {
    if (button == nullptr) {
        return;
    }
    guard(button);
    button->addTouchEventListener(std::move(callback));
}

void TapGuard::guard(eng::ui::Widget* widget) {
    if (widget != nullptr) {
        widget->setTouchGate(gate());
    }
}

void TapGuard::guard(eng::MenuItem* item) {
    if (item != nullptr) {
        item->setTouchGate(gate());
    }
}
