// The x-ray plate's handler: while the plate is held the x-ray hum plays; held over the
// broken leg bone it snaps onto the bone, the skeleton in the viewer shows the break and the
// find is reported.
#pragma once

#include <functional>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/handler/InstrumentUse.h"
#include "engine/core/Core.h"

class InjureInfo;
class ModelLayer;

class XrayHandler : public kids::KDTargetRectSpriteDelegate {
public:
    // The plate's loop while it is held, and its pick-up sound.
    static const char* const kHumEffect;
    static const char* const kPickEffect;
    // Seconds of the snap onto the bone, and of the pause before the find is reported.
    static constexpr float kSnapDuration = 0.3f;
    static constexpr float kFoundDelay = 0.3f;
    // How far above the bone's centre the plate's position is placed (the plate's picture
    // reaches down onto the bone from there).
    static constexpr float kSnapOffsetY = 310.0f;
    // Tag of the snap-and-report sequence on the plate.
    static const int kFoundActionTag = 3601;

    // Keeps the view layer, the x-ray pet and the plate; becomes the plate's delegate.
    void init(eng::Node* viewLayer, ModelLayer* xrayModel, kids::KDTargetRectSprite* tool);

    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // A touch cancelled by a lost focus leaves no hum and brings the other tools back.
    void itemTouchDidCancel(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                kids::KDTargetRectSpriteParam param) override;
    void onItemBackToStartLocation(kids::KDSprite* sprite) override;

    // The broken bone's recorded rectangle; the zero rectangle for any other ailment.
    eng::Rect getBreakBoneRect(InjureInfo* info);

    bool isFound() const { return m_bFound; }
    bool isHumming() const { return m_bHumming; }

    virtual ~XrayHandler();

private:
    void onFound();
    void startHum();
    void stopHum();

    eng::Node* m_pViewLayer = nullptr;
    ModelLayer* m_pXrayModel = nullptr;
    bool m_bFound = false;

public:
    // Called once when the break has been found.
    std::function<void()> m_foundCallback;

private:
    kids::KDTargetRectSprite* m_pTool = nullptr;
    InstrumentTurn m_turn;
    bool m_bHumming = false;
};
