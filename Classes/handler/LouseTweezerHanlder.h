// The tweezers of the lice treatment: released on the lice they fly there, the picking
// animation plays on the pet, the lice go and a sore spot shows where they were.
#pragma once

#include <string>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

namespace eng {
class Armature;
class Sprite;
enum class MovementEventType;
}  // namespace eng
class ModelLayer;
class TreatmentHost;

class LouseTweezerHanlder : public kids::KDTargetRectSpriteDelegate {
public:
    // Seconds the tweezers take to fly onto the lice.
    static constexpr float kFlyDuration = 0.3f;

    virtual ~LouseTweezerHanlder() = default;

    // Keeps the arguments and becomes the tweezers' delegate.
    bool init(TreatmentHost* host, kids::KDTargetRectSprite* tool, eng::Sprite* louse,
              eng::Sprite* spot, eng::Sprite* bottle, ModelLayer* model);

    // Released on the lice: the picking, once.
    bool onItemDidEndedInTarget(kids::KDTargetRectSprite* sprite, int index) override;
    // Released beside them: back to the tray.
    void onItemDidEndedInNoneOfTarget(kids::KDTargetRectSprite* sprite) override;
    // The first loop of "tick" ends the picking.
    void ArnatureAnimationCallback(eng::Armature* armature, eng::MovementEventType type,
                                   const std::string& name);

    // Where the picking animation stands, from the design frame's centre.
    static eng::Vec2 getPickingOffset(int model);
    bool isUsed() const { return m_bUsed; }

private:
    // Hides the lice and plays "tick" on the pet.
    void pick();
    // The lice are off: tweezers away, sore spot shown.
    void picked();

    bool m_bUsed = false;
    ModelLayer* m_pModelLayer = nullptr;
    TreatmentHost* m_pHost = nullptr;
    eng::Sprite* m_pLouse = nullptr;
    kids::KDTargetRectSprite* m_pTool = nullptr;
    eng::Sprite* m_pSpot = nullptr;
    eng::Sprite* m_pBottle = nullptr;
};
