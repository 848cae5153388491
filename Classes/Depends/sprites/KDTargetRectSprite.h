#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/Depends/sprites/KDSprite.h"

namespace kids {

class KDTargetRectSprite;

// Running figures of one target; never reset while the target exists.
struct KDTargetRectSpriteParam {
    float totalTime = 0.0f;      // seconds of all counted moves
    float deltaTime = 0.0f;      // seconds since the previous counted move or the touch start
    float totalDistance = 0.0f;  // finger travel of all counted moves
    float deltaDistance = 0.0f;  // finger travel of this move
};

// Hears a tool's collision rectangle entering, leaving and being released over targets.
class KDTargetRectSpriteDelegate : public KDSpriteDelegate {
public:
    virtual void onItemDidMovedInTarget(KDTargetRectSprite* /*sprite*/, int /*index*/,
                                        KDTargetRectSpriteParam /*param*/) {}
    virtual void onItemDidMovedOutTarget(KDTargetRectSprite* /*sprite*/, int /*index*/) {}
    virtual bool onItemDidEndedInTarget(KDTargetRectSprite* /*sprite*/, int /*index*/) {
        return false;
    }
    virtual void onItemDidEndedInNoneOfTarget(KDTargetRectSprite* /*sprite*/) {}

protected:
    ~KDTargetRectSpriteDelegate() = default;
};

// A draggable tool with world target rectangles and a small collision rectangle of its own.
class KDTargetRectSprite : public KDSprite {
public:
    // Which way the shelf slides this tool off screen (1 left, 2 right, 3 up, 4 down).
    int m_moveOutDirection = 0;

    // A tool from an image file; null when the picture cannot be loaded.
    static KDTargetRectSprite* create(const std::string& fileName);

    // Appends a world rectangle as the next target, with zeroed figures. Targets are kept in
    // the centred design frame, where the pet and its injuries are, so they follow it when
    // the screen changes size.
    void addTargetRect(const eng::Rect& rect);
    // Appends a snapshot of the node's content rectangle in world coordinates.
    void addTargetRect(eng::Node* node);
    // addTargetRect(node) for each node in order.
    void addTargetRects(const std::vector<eng::Node*>& nodes);
    // Removes target `index`; later targets move down one index.
    void removeTargetRect(int index);
    void removeAllTargetRects();
    int getTargetCount() const { return static_cast<int>(m_vTargetRects.size()); }
    // Target `index` in world coordinates as they are now.
    eng::Rect getTargetRect(int index) const;
    int getCurrentTarget() const { return m_iCurrentTarget; }

    // The part of the tool (own coordinates) that must touch a target; ignored with a zero side.
    void setCollisionRect(const eng::Rect& rect);
    const eng::Rect& getCollisionRect() const { return m_collisionRect; }

    // How far (world units) the collision rectangle may pass beside a target while moving and
    // still be inside it; 0, the default, asks for a real overlap.
    void setMoveReach(float reach) { m_fMoveReach = reach; }
    float getMoveReach() const { return m_fMoveReach; }
    // How far (world units) a target may lie from where the tool is let go and still receive
    // it: the tool is carried onto it (easy touch). 0, the default, asks for a real drop; the
    // handlers pass in the grown-ups' setting, except for things a near miss must not trigger,
    // such as a sticker beside the bin.
    void setReleaseReach(float reach) { m_fReleaseReach = reach; }
    float getReleaseReach() const { return m_fReleaseReach; }
    // How far the collision rectangle `a` lies from `b`: 0 when they touch or overlap.
    static float gapBetween(const eng::Rect& a, const eng::Rect& b);

    // Also makes the object the sprite delegate and a touch delegate.
    void setKDTargetRectSpriteDelegate(KDTargetRectSpriteDelegate* delegate);
    KDTargetRectSpriteDelegate* getKDTargetRectSpriteDelegate() const { return m_pTargetDelegate; }

    // The collision rectangle with its origin in world coordinates, size as it is.
    eng::Rect _getActionRectWorld();

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

protected:
    KDTargetRectSprite() = default;

private:
    // The first target the collision rectangle touches, else the nearest within `reach`.
    int firstTargetHit(float reach = 0.0f);
    // The target test of a move: figures, moved-out and moved-in reports.
    void reportMove(float distance, float reach);
    // Easy touch: a tool dropped within reach of a target moves onto it; true when it did.
    bool glideOntoNearTarget();
    void reportEnd();

    std::vector<eng::Rect> m_vTargetRects;  // in the design frame
    std::vector<KDTargetRectSpriteParam> m_vTargetParams;
    KDTargetRectSpriteDelegate* m_pTargetDelegate = nullptr;
    int m_iCurrentTarget = -1;
    int32_t m_iLastMoveTime = 0;
    eng::Rect m_collisionRect;
    float m_fMoveReach = 0.0f;
    float m_fReleaseReach = 0.0f;
};

}  // namespace kids
