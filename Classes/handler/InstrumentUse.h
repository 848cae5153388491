// What the examination's instruments have in common. While one is in the child's hand the
// others leave the screen, so a stray finger cannot grab a second one, and they come back
// when it is put down. The x-ray plate and the glass settle on what they found, a moment
// before the find is reported.
#pragma once

#include <functional>

#include "engine/core/Core.h"

namespace kids {
class KDBaseSprite;
class KDTargetRectSprite;
}  // namespace kids

// One instrument's turn on the shelf. A lost focus reaches every tool, so only the one in use
// answers it.
class InstrumentTurn {
public:
    // Picked up: the other instruments leave the screen.
    void pickUp(kids::KDBaseSprite* tool);
    // Out of the hand (lifted, or settled on a find); the others wait for putBack.
    void release() { m_bInUse = false; }
    // The touch was lost: when this instrument was in use the others come back now. False
    // when it was not (nothing done).
    bool lose(kids::KDBaseSprite* tool);
    // Back at its start: the others come back.
    void putBack(kids::KDBaseSprite* tool);
    bool inUse() const { return m_bInUse; }

private:
    bool m_bInUse = false;
};

// Settles `tool` on its find: it takes no more touches, glides to `worldPoint` in `seconds`,
// waits `pause` seconds, then calls `then`. The sequence carries `tag`.
void settleOnFind(kids::KDTargetRectSprite* tool, const eng::Vec2& worldPoint, float seconds,
                  float pause, int tag, std::function<void()> then);
