// What every treatment test needs: the launched game, a running scene holding the pet with
// its body areas recorded and the ailment published, and the treatment screen over it, as
// the examination screen puts them together; plus the trace's treatment events and a few
// touch helpers that read like a child's hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/ModelName.h"
#include "Classes/events/GameEvents.h"
#include "tests/support/ShellFixture.h"
#include "tests/game/treatments/TreatmentPlayer.h"

class ModelLayer;
class TreatLayer;
namespace kids {
class KDTargetRectSprite;
}

namespace treattest {

// One "treatment_step" event of the trace.
struct Step {
    std::string treatment;
    std::string step;
    GameEvents::Fields fields;
};

class TreatmentTest : public shelltest::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches at this frame size, then shows `model` with ailment `kind` and its treatment
    // screen in a new running scene. Fails the test when the screen cannot be built.
    void open(ModelName model, int kind, float frameWidth = 960, float frameHeight = 640);

    // The steps reported so far named `step` (all of them for an empty name).
    std::vector<Step> steps(const std::string& step = "") const;
    int countSteps(const std::string& step) const { return static_cast<int>(steps(step).size()); }

    // The hand's gestures (TreatmentPlayer), with the finger's place kept in m_finger.
    eng::Vec2 aimAt(kids::KDTargetRectSprite* tool, const eng::Vec2& point) const {
        return TreatmentPlayer::aimAt(tool, point);
    }
    void press(const eng::Vec2& from);
    void moveTo(const eng::Vec2& to, int steps);
    void release();
    void dragTo(const eng::Vec2& from, const eng::Vec2& to, int steps);
    void wiggle(const eng::Vec2& centre, float amplitude, int steps);
    TreatmentPlayer& hand();

    // Children of `node` with this z-order.
    int childrenAtDepth(eng::Node* node, int z) const;

    ModelLayer* m_model = nullptr;
    TreatLayer* m_screen = nullptr;
    int m_cures = 0;
    eng::Vec2 m_finger;
    std::vector<Step> m_steps;
    std::vector<int> m_curedKinds;

private:
    int m_observer = 0;
    std::unique_ptr<TreatmentPlayer> m_hand;
};

// Centre of a world rectangle.
eng::Vec2 centreOf(const eng::Rect& rect);

// "FeverDog1"-style test names for a model.
std::string modelName(ModelName model);

}  // namespace treattest
