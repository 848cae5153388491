// A launched game with an empty screen of our own on top, the game's trace events, and
// touches and wheel turns that are handled at once (one frame each).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Classes/events/GameEvents.h"
#include "tests/support/ShellFixture.h"

namespace pickertest {

class PickerTest : public shelltest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches at this frame size and runs an empty scene whose layer is `screen`.
    void open(float frameWidth = 1136, float frameHeight = 640);

    void down(const eng::Vec2& p);
    void move(const eng::Vec2& p);
    void up(const eng::Vec2& p);
    // Down at `from`, `moves` equal moves to `to`, up there.
    void drag(const eng::Vec2& from, const eng::Vec2& to, int moves = 3);
    void tap(const eng::Vec2& p) { drag(p, p, 0); }
    // A wheel turn of `notches` (positive away from the user) over `p`.
    void wheel(const eng::Vec2& p, float notches);
    void frames(int n);

    // Trace events of one name, in order.
    std::vector<GameEvents::Fields> eventsNamed(const std::string& name) const;

    eng::Layer* screen = nullptr;
    std::vector<std::pair<std::string, GameEvents::Fields>> events;

private:
    int m_observer = 0;
};

}  // namespace pickertest
