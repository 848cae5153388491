// The syringe of the fever treatment: touching it shows the injection point, releasing it
// there hides it and plays the injection on the pet, whose end cures the fever.
#pragma once

#include <string>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/ModelName.h"

namespace eng {
class Armature;
enum class MovementEventType;
}  // namespace eng
class ModelLayer;
class TreatmentHost;

class NeedleToolHandler : public kids::KDTargetRectSpriteDelegate {
public:
    // Name of the injection-point marker on the treatment screen.
    static constexpr const char* kTipName = "tip";

    // Keeps the three and becomes the syringe's delegate.
    bool init(kids::KDTargetRectSprite* tool, ModelLayer* model, TreatmentHost* host);

    // The first touch shows the injection point.
    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // Released on the injection point: the injection, once per treatment.
    bool onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int index) override;
    // The end of "needle" ends the treatment.
    void ArmatureAnimationCallBack(eng::Armature* armature, eng::MovementEventType type,
                                   const std::string& name);

    // Where the injection animation stands, from the screen's centre.
    static eng::Vec2 getInjectionOffset(ModelName model);
    bool isPlayed() const { return m_bPlayed; }

private:
    kids::KDTargetRectSprite* m_pTool = nullptr;
    TreatmentHost* m_pHost = nullptr;
    ModelLayer* m_pModelLayer = nullptr;
    // Set at the injection: the hidden syringe may be released on the point again while
    // the animation plays, and must not give a second injection.
    bool m_bPlayed = false;
};
