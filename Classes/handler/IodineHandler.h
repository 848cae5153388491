// The iodine cotton: dab the splinter's hole and the wound until the injury has faded under
// its iodine stain, one step per move over it.
#pragma once

#include <vector>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"

class InjureSprite;

class IodineHandler : public kids::KDTargetRectSpriteDelegate {
public:
    // Opacity taken off the injury per move, and the level at which it jumps to 0.
    static constexpr int kOpacityStep = 5;
    static constexpr int kOpacityFloor = 10;

    // "tools/woundplast_pick.mp3".
    void itemTouchDidBegan(kids::KDBaseSprite* sprite, eng::Touch* touch) override;
    // Target 0 the pulled splinter's hole (status 1 to 2), 1 the open wound (status 0 to 1).
    void onItemDidMovedInTarget(kids::KDTargetRectSprite* tool, int index,
                                kids::KDTargetRectSpriteParam param) override;

    // Keeps the injury layer and becomes the tool's delegate.
    virtual void init(eng::Node* injureLayer, std::vector<InjureSprite*> sprites,
                      kids::KDTargetRectSprite* tool);

    virtual ~IodineHandler() = default;

private:
    void dab(InjureSprite* injure, const char* coverPicture, const char* coverName,
             int finishStatus);

    eng::Node* m_pInjureLayer = nullptr;
};
