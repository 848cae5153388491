// The tweezers: pull the glass splinter out of the skin.
#pragma once

#include <vector>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

class InjureSprite;

class TweezerHandler : public kids::KDTargetRectSpriteDelegate {
public:
    // "tweezers_pick.mp3".
    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // Over the splinter still in the skin: the empty puncture, the shard in the tweezers,
    // status 1 and "tools/tweezers_pullout.mp3".
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* tool, int index,
                                kids::KDTargetRectSpriteParam param) override;

    // Keeps the injury layer (the injuries are found there by tag) and becomes the tool's
    // delegate.
    virtual void init(eng::Node* injureLayer, std::vector<InjureSprite*> sprites,
                      kids::KDTargetRectSprite* tool);

    virtual ~TweezerHandler() = default;

private:
    eng::Node* m_pInjureLayer = nullptr;
};
