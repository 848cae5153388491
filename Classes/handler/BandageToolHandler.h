// The roller bandage of the fracture treatment: while it is dragged a pulsing marker shows
// the broken bone; released on the bone, or slid across it, the roll vanishes and the pet's
// bandaging animation plays, whose end completes the treatment.
#pragma once

#include <string>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "engine/core/Core.h"

namespace eng {
class Armature;
enum class MovementEventType;
}  // namespace eng

class ModelLayer;
class TreatmentHost;

class BandageToolHandler : public kids::KDTargetRectSpriteDelegate {
public:
    // Name of the marker child on the treatment screen.
    static const char* const kTipName;
    // The bandaging animation, kept on its last frame as the cast once the leg is bandaged.
    static const char* const kCastName;
    // Depth of the bandaging animation on the treatment screen.
    static const int kAnimationZOrder = 400;

    // Keeps the roll, the pet and the treatment screen; becomes the roll's delegate.
    bool init(kids::KDTargetRectSprite* tool, ModelLayer* model, TreatmentHost* host);

    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    void itemTouchDidEnded(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    void itemTouchDidCancel(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                kids::KDTargetRectSpriteParam param) override;
    void onItemDidMovedOutTarget(kids::KDTargetRectSprite* sprite, int index) override;
    bool onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int index) override;
    void onItemDidEndedInNoneOfTarget(kids::KDTargetRectSprite* sprite) override;

    // Puts the pet's bandaging animation on the treatment screen and plays it.
    void playBandageAnimation();
    // The centre of the broken bone's rectangle; (0, 0) for a bone index outside 0-2.
    eng::Vec2 getTipPostion();
    // Ends the treatment when the bandaging movement completes.
    void ArmatureAnimationCallBack(eng::Armature* armature, eng::MovementEventType type,
                                   const std::string& movement);

    bool isPlayed() const { return m_bPlayed; }

private:
    void removeTip();

    kids::KDTargetRectSprite* m_pTool = nullptr;
    TreatmentHost* m_pHost = nullptr;
    ModelLayer* m_pModelLayer = nullptr;
    bool m_bPlayed = false;
};
