// Toothbrush for bad breath. Each stroke over the teeth fades the stains a bit; the cure comes
// on the stroke that clears them, without waiting for the finger to lift.
#pragma once

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

namespace eng {
class Sprite;
}
class ModelLayer;
class TreatmentHost;

class TeethToolHandler : public kids::KDTargetRectSpriteDelegate {
public:
    // Opacity units one brushing step wipes off the stains.
    static constexpr int kWipePerStep = 5;
    // At or below this opacity the next step wipes the rest.
    static constexpr int kLastWipe = 10;

    // Keeps the arguments and becomes the brush's delegate.
    bool init(ModelLayer* model, kids::KDTargetRectSprite* tool, eng::Sprite* stain,
              eng::Sprite* mouth, TreatmentHost* host);

    // One brushing step over the stains.
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                kids::KDTargetRectSpriteParam param) override;
    // Let go beside the mouth: back to the tray.
    void onItemDidEndedInNoneOfTarget(kids::KDTargetRectSprite* sprite) override;

    bool isDone() const { return m_bDone; }

private:
    eng::Sprite* m_pStain = nullptr;
    ModelLayer* m_pModelLayer = nullptr;
    kids::KDTargetRectSprite* m_pTool = nullptr;
    bool m_bDone = false;
    eng::Sprite* m_pMouth = nullptr;
    TreatmentHost* m_pHost = nullptr;
};
