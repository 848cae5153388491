#pragma once

#include <string>
#include <vector>

#include "Classes/Depends/sprites/KDSpriteTouchDelegate.h"
#include "Classes/Depends/sprites/Polygon.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace kids {

// A sprite that claims a touch only inside its transformed outline and reports every phase of
// that touch to its delegates. Not touchable until setTouchable(true).
class KDBaseSprite : public eng::Sprite {
public:
    // A sprite from an image file; null when the picture cannot be loaded.
    static KDBaseSprite* create(const std::string& fileName);
    // A sprite from a frame of a loaded sprite sheet; null when the frame is unknown.
    static KDBaseSprite* createWithFrameName(const std::string& frameName);

    // Sprite set-up from an image file or a frame name; false when it cannot be loaded.
    virtual bool initWithFile(const std::string& fileName);
    virtual bool initWithSpriteFrameName(const std::string& frameName);

    // Appends a listener unless it is already listed; listeners are not owned.
    void addKDTouchDelegate(KDSpriteTouchDelegate* delegate);
    // Whether touches are accepted and moves reported.
    void setTouchable(bool touchable) { m_bTouchable = touchable; }
    bool getTouchable() const { return m_bTouchable; }

    // The on-screen quadrilateral of the content rectangle, in world coordinates.
    virtual Polygon getPolygon();
    // Touch phases, bound to the sprite's single-touch listener.
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    virtual void onTouchMoved(eng::Touch* touch, eng::Event* event);
    virtual void onTouchEnded(eng::Touch* touch, eng::Event* event);
    virtual void onTouchCancelled(eng::Touch* touch, eng::Event* event);
    // Creates and registers the swallowing scene-graph listener, once.
    virtual void registerTouchEvent();

    void onEnter() override;
    void onExit() override;

protected:
    KDBaseSprite() = default;
    const std::vector<KDSpriteTouchDelegate*>& touchDelegates() const { return m_vTouchDelegates; }
    // Lets go of a touch in progress, so that its later phases no longer reach this sprite.
    void releaseTouchInProgress();

private:
    std::vector<KDSpriteTouchDelegate*> m_vTouchDelegates;
    bool m_bTouchable = false;
    eng::EventListenerTouchOneByOne* m_pTouchListener = nullptr;
};

}  // namespace kids
