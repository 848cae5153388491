// A child's hand on the treatment screens: finger gestures on the tools, and the whole of a
// treatment played through touches only. Used by the treatment tests and the full visits.
#pragma once

#include "engine/core/Core.h"

namespace eng {
class HeadlessDriver;
}
namespace kids {
class KDTargetRectSprite;
}
class BoneBreakTreatLayer;
class TreatLayer;

namespace treattest {

class TreatmentPlayer {
public:
    explicit TreatmentPlayer(eng::HeadlessDriver& driver) : m_driver(driver) {}

    // Where the finger must go so that the tool's collision rectangle (grabbed at its
    // centre) lands with its centre on `point`.
    static eng::Vec2 aimAt(kids::KDTargetRectSprite* tool, const eng::Vec2& point);
    // Finger down, one frame.
    void press(const eng::Vec2& from);
    // `steps` moves in a straight line to `to`, one frame each.
    void moveTo(const eng::Vec2& to, int steps);
    // Finger up where it is, one frame.
    void release();
    void dragTo(const eng::Vec2& from, const eng::Vec2& to, int steps);
    // `steps` moves back and forth by `amplitude` around `centre`, one frame each.
    void wiggle(const eng::Vec2& centre, float amplitude, int steps);
    const eng::Vec2& finger() const { return m_finger; }

    // Plays the treatment on `screen` to its cure the way a child would, by touches only,
    // and waits until its last animation has had time to end. False when the screen is
    // not one it knows.
    bool finish(TreatLayer* screen);

private:
    void finishBoneBreak(BoneBreakTreatLayer* screen);
    void finishFever(TreatLayer* screen);
    void finishBreath(TreatLayer* screen);
    void finishLice(TreatLayer* screen);
    void finishRash(TreatLayer* screen);

    eng::HeadlessDriver& m_driver;
    eng::Vec2 m_finger;
};

}  // namespace treattest
