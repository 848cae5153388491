// The band-aid: released on a disinfected injury it sticks a copy of itself there; when both
// injuries are covered and the band-aid is back on the tray, the outer-injury stage ends.
#pragma once

#include <functional>
#include <vector>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

class InjureSprite;

class BandageHandler : public kids::KDTargetRectSpriteDelegate {
public:
    // Seconds the stuck copy takes to settle on the injury.
    static constexpr float kStickSeconds = 0.2f;

    // "tools/woundplast_pick.mp3".
    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // Target 0 the cleaned splinter hole ("bandage1"), 1 the disinfected wound ("bandage2");
    // true when a band-aid was stuck.
    bool onItemDidEndedInTarget(kids::KDTargetRectSprite* tool, int index) override;
    // Shows the tool again; both injuries covered calls the completion callback.
    void onItemBackToStartLocation(kids::KDSprite* sprite) override;

    virtual ~BandageHandler() = default;

    // Keeps the injury layer and becomes the tool's delegate.
    void init(eng::Node* injureLayer, std::vector<InjureSprite*> sprites,
              kids::KDTargetRectSprite* tool);

    // Called once both injuries carry a band-aid.
    std::function<void()> m_completeCallback;

private:
    InjureSprite* injure(int tag) const;

    eng::Node* m_pInjureLayer = nullptr;
};
