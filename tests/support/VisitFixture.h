// What the visit tests share: a launched game, the way from the home screen to a pet's
// examination with a chosen hidden ailment, and finger gestures on the tools.
#pragma once

#include <string>
#include <vector>

#include "Classes/ModelName.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/GameLayer.h"
#include "Classes/views/DoctorTipLayer.h"
#include "tests/support/ShellFixture.h"

namespace kids {
class KDTargetRectSprite;
}
class InjureSprite;

namespace visittest {

// One game event as the trace would see it.
struct Told {
    std::string event;
    GameEvents::Fields fields;
};

// A seed whose first draw gives `kind` for `model` (InjureBuilder's rule), or -1.
int seedFor(ModelName model, int kind);

class VisitTest : public shelltest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // From the home screen to the examination of `model` whose hidden ailment is `kind`.
    GameLayer* startVisit(ModelName model, int kind);
    // The running examination screen, or null.
    GameLayer* game() const;
    // The doctor's tip open on the screen, or null.
    DoctorTipLayer* tip() const;
    // Waits for the doctor to finish and taps the tip away.
    void closeTip();
    // Stage 1 to stage 2: tweezers, iodine, band-aids in the order the statuses allow.
    void treatOuterInjuries();
    // How a drag goes from the tool to its target.
    enum class Path { Straight, AcrossThenDown, DownThenAcross };
    // Drags the tool so that the middle of its collision rectangle ends on `target` (world),
    // in `steps` moves per leg; the finger stays down.
    void holdToolOver(kids::KDTargetRectSprite* tool, const eng::Vec2& target, int steps = 8,
                      Path path = Path::Straight);
    // Small moves on the spot, each one a move event of the held tool.
    void wiggle(int moves);
    // Lifts the finger where it is and lets the tool glide back.
    void lift(float settle = 0.3f);
    // holdToolOver, then lift.
    void dropToolOn(kids::KDTargetRectSprite* tool, const eng::Vec2& target);
    // Middle of a world rectangle.
    static eng::Vec2 centre(const eng::Rect& rect);
    // The injury sprite of a kind.
    InjureSprite* injure(int kind) const;
    // The tray's tool with this still picture, or null.
    kids::KDTargetRectSprite* trayTool(const std::string& picture) const;
    // Events told since SetUp (or the last clearTold()) with this name.
    std::vector<Told> told(const std::string& event) const;
    void clearTold() { m_told.clear(); }

    std::vector<ModelName> dressCalls;
    std::vector<Told> m_told;
    eng::Vec2 m_finger;
    int m_observer = 0;
};

}  // namespace visittest
