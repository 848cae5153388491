#pragma once

#include <functional>
#include <string>

#include "Classes/Depends/sprites/KDBaseSprite.h"

namespace kids {

class KDSprite;

// What happens when the finger lifts off a KDSprite.
enum KDSpriteTouchEndHandleType {
    KDSpriteTouchEndHandleTypeNone = 0,     // the sprite stays where it was dropped
    KDSpriteTouchEndHandleTypeInertia = 1,  // reserved for an inertia glide; no movement
    KDSpriteTouchEndHandleTypeBack = 2,     // glides back to its start location
};

// The picture state of a draggable sprite.
enum KDSpriteState {
    KDSpriteStateInitial = 0,
    KDSpriteStateMoving = 1,
    KDSpriteStateBacking = 2,
};

// Hears clicks, the end of the glide back and focus-loss cancels of a KDSprite.
class KDSpriteDelegate : public KDSpriteTouchDelegate {
public:
    virtual void onItemBackToStartLocation(KDSprite* /*sprite*/) {}
    virtual void onItemClicked(KDSprite* /*sprite*/) {}
    virtual void onItemBecomeActive(KDSprite* /*sprite*/) {}

protected:
    ~KDSpriteDelegate() = default;
};

// A sprite the child drags with a finger, kept inside a movable rectangle, that can glide back
// to its start location and tells a click from a drag.
class KDSprite : public KDBaseSprite {
public:
    // Notification after which every sprite cancels its touch (the window lost focus).
    static const char* const kLoseFocusNotification;
    // A touch with at most this many accepted drag steps is a click.
    static const int kClickMaxMoves = 4;
    // Seconds the glide back to the start location takes.
    static constexpr float kBackDuration = 0.2f;

    // A sprite from an image file; null when the picture cannot be loaded.
    static KDSprite* create(const std::string& fileName);
    // A sprite from a frame of a loaded sprite sheet.
    static KDSprite* createWithFrameName(const std::string& frameName);

    // Sprite initialisation from a file or frame, then _initialization(name).
    virtual bool initWithFile(const std::string& fileName) override;
    virtual bool initWithSpriteFrameName(const std::string& frameName) override;

    // Makes the object the sprite delegate and also a touch delegate.
    void setKDSpriteDelegate(KDSpriteDelegate* delegate);
    KDSpriteDelegate* getKDSpriteDelegate() const { return m_pSpriteDelegate; }

    void setStartLocation(const eng::Vec2& location) { m_startLocation = location; }
    const eng::Vec2& getStartLocation() const { return m_startLocation; }
    // A new start location that takes the sprite along: wherever it is (held, gliding back,
    // parked away) it moves by as much as its start did, so a glide under way ends there.
    void moveStartLocation(const eng::Vec2& location);
    // World rectangle the sprite's centre must stay inside while dragged. It is kept in the
    // centred design frame, so it follows the frame when the screen changes size.
    void setMovableRect(const eng::Rect& rect);
    // The same as a rule of the visible screen (a range that keeps to the screen's edges),
    // asked at every drag step.
    void setMovableArea(std::function<eng::Rect()> area);
    // The range as it stands now; without a rectangle or rule, the whole visible screen.
    eng::Rect getMovableRect() const;
    void setTouchEndHandleType(KDSpriteTouchEndHandleType type) { m_eTouchEndHandleType = type; }
    // False freezes the sprite: moves neither drag it nor reach the touch delegates.
    void setMovable(bool movable) { m_bMovable = movable; }
    bool isMovable() const { return m_bMovable; }
    // Picture names shown at the next state change.
    void setStillTexture(const std::string& fileName);
    void setMovingTexture(const std::string& fileName);
    // The picture names shown at rest and while dragged.
    const std::string& getStillTexture() const { return m_strStillTexture; }
    const std::string& getMovingTexture() const { return m_strMovingTexture; }
    // Limits where a touch may grab the sprite (own coordinates); ignored without area.
    void setActionRect(const eng::Rect& rect);
    KDSpriteState getState() const { return m_eState; }

    // Glides back to the start location in 0.2 s; refused while the finger drags the sprite.
    void backToStartLocation();
    // True while a glide back to the start location runs.
    bool isGoingBack() const { return m_pReturnAction != nullptr; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    void onEnter() override;
    void onExit() override;

protected:
    KDSprite() = default;
    ~KDSprite() override;

    // Cancels the touch when the window loses focus.
    virtual void _onApplicationWillEnterForeground(eng::Ref* object);
    // Runs the end handling chosen with setTouchEndHandleType.
    virtual void _onTouchEndedFunction();
    // Resets pictures, start location and movable rectangle after loading.
    virtual void _initialization(const std::string& name);
    virtual void _changeToInitial();
    virtual void _changeToMoving();
    virtual void _changeToBacking();
    // Inertia handling: no movement.
    void _inertiaFront() {}

    int getMoveCount() const { return m_iMoveCount; }

private:
    void showPicture(const std::string& fileName);
    void forgetReturnAction();

    KDSpriteDelegate* m_pSpriteDelegate = nullptr;
    eng::Vec2 m_startLocation;
    eng::Rect m_movableRect;  // in the design frame; used when set and without a rule
    bool m_bMovableRectSet = false;
    std::function<eng::Rect()> m_movableArea;
    eng::Action* m_pReturnAction = nullptr;
    KDSpriteTouchEndHandleType m_eTouchEndHandleType = KDSpriteTouchEndHandleTypeNone;
    std::string m_strStillTexture;
    std::string m_strMovingTexture;
    KDSpriteState m_eState = KDSpriteStateInitial;
    eng::Rect m_actionRect;
    bool m_bActionRectSet = false;
    int m_iMoveCount = 0;
    bool m_bMovable = true;
};

}  // namespace kids
