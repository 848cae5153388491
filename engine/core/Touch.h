// One finger on the screen, in world design units (bottom-left origin).
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace eng {

class Touch : public Ref {
public:
    Touch() = default;
    // Id given by the input source (one per finger).
    int getID() const { return _id; }
    // Where the finger is now.
    Vec2 getLocation() const { return _location; }
    // Where it was at the previous event.
    Vec2 getPreviousLocation() const { return _previous; }
    // Where it went down.
    Vec2 getStartLocation() const { return _start; }
    // Movement since the previous event.
    Vec2 getDelta() const { return _location - _previous; }

    // Starts a touch at p.
    void setTouchInfo(int id, const Vec2& p);
    // Moves the touch to p, keeping the previous location.
    void moveTo(const Vec2& p);
    // Moves every point it keeps by `by` (the world moved under a held finger), so the next
    // move's delta is only the finger's own.
    void carry(const Vec2& by);

private:
    int _id = 0;
    Vec2 _location, _previous, _start;
};

}  // namespace eng
