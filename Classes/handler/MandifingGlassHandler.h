// The magnifying glass's handler: held over the mouth, the lice or the rash area it settles
// there when that is the pet's ailment, makes the lice or the rash visible in the magnified
// pet and reports the find.
#pragma once

#include <functional>
#include <string>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/handler/InstrumentUse.h"
#include "engine/core/Core.h"

class ModelLayer;

class MandifingGlassHandler : public kids::KDTargetRectSpriteDelegate {
public:
    static const char* const kPickEffect;
    // The bad-breath puff shown when the mouth is found.
    static const char* const kBreathParticle;
    static constexpr float kSettleDuration = 0.3f;
    static constexpr float kFoundDelay = 0.3f;
    // Tag of the settle-and-report sequence on the glass.
    static const int kFoundActionTag = 3602;
    // Depth of the puff in the view layer, above the thermometer.
    static const int kParticleZOrder = 10;

    // Keeps the view layer, the glass and the magnified pet; becomes the glass's delegate.
    void init(eng::Node* viewLayer, kids::KDTargetRectSprite* tool, ModelLayer* magnifyModel);

    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    void itemTouchDidEnded(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // A touch cancelled by a lost focus brings the other tools back.
    void itemTouchDidCancel(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* sprite, int index,
                                kids::KDTargetRectSpriteParam param) override;
    void onItemBackToStartLocation(kids::KDSprite* sprite) override;

    bool isFound() const { return m_bFound; }

    virtual ~MandifingGlassHandler();

private:
    void onFound(const std::string& area, const eng::Rect& rect);

    eng::Node* m_pViewLayer = nullptr;
    bool m_bFound = false;
    ModelLayer* m_pMagnifyModel = nullptr;

public:
    // Called once when the ailment has been found.
    std::function<void()> m_foundCallback;

private:
    kids::KDTargetRectSprite* m_pTool = nullptr;
    InstrumentTurn m_turn;
};
