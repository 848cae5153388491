/*
 * Keeps a finger's current, previous and start points; carry shifts all three alike, so getDelta
 * is unchanged by it.
 */
#include "engine/core/Touch.h"

namespace eng {

void Touch::setTouchInfo(int id, const Vec2& p) {
    _id = id;
    _location = _previous = _start = p;
}

void Touch::moveTo(const Vec2& p) {
    _previous = _location;
    _location = p;
}

void Touch::carry(const Vec2& by) {
    _location = _location + by;
    _previous = _previous + by;
    _start = _start + by;
}

}  // namespace eng
