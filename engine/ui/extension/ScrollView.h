#pragma once

#include "engine/core/OwnTouchListener.h"
// extension::ScrollView: a view of `viewSize` onto a container node that the finger drags.
// The content offset is the container's position in the view: along a scrolled axis it runs
// from getMinContainerOffset() (view size - container size) to getMaxContainerOffset() (0).
// A container shorter than the view stays at its top (y) or left (x) edge.
//
// Drags past an end are allowed when bounceable; after the finger is lifted the content
// keeps its speed for a while (inertia, slowing by 5 % each 1/60 s), then springs back
// into range over kBounceDuration. The delegate hears every single change of the offset.
//
// While in the running scene the view listens to touches itself. An owner that drives it
// (a grid that also feeds a menu) calls removeTouchListener() once and hands the four
// touch phases to onTouchBegan ... onTouchCancelled. Inertia and offset animations are
// schedules of the view itself, so unscheduleAllCallbacks() stops them.

#include "engine/core/Core.h"
#include "engine/ui/extension/ScrollViewDelegate.h"

namespace eng {
namespace extension {

class ScrollView : public Layer {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // Seconds an animated set or a spring-back takes.
    static constexpr float kBounceDuration = 0.15f;
    // Distance a finger must move before the view starts dragging.
    static constexpr float kMoveThreshold = 7.f;

    // A view of 200 x 200 with an empty container.
    static ScrollView* create();
    // A view of `viewSize` showing `container` (a new empty node when null).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container);

    // Moves the container; with `animated`, over kBounceDuration. A view that is not
    // bounceable keeps the offset in range.
    void setContentOffset(const Vec2& offset, bool animated = false);
    // Moves the container to `offset` over `seconds`, telling the delegate at every step.
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    // The container's position.
    Vec2 getContentOffset() const;
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    // Replaces the container (the old one is removed).
    void setContainer(Node* container);
    Node* getContainer() const { return _container; }
    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    // Not owned.
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }
    // Whether touches (own or forwarded) are taken at all.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // Cuts the container off at the view's rectangle when drawing (default on).
    void setClippingToBounds(bool clipping) { _clipping = clipping; }
    bool isClippingToBounds() const { return _clipping; }
    // True while a finger drags the content.
    bool isDragging() const { return _dragging; }
    // True once the current touch has moved past kMoveThreshold.
    bool isTouchMoved() const { return _touchMoved; }
    // True while inertia, a spring-back or an offset animation runs.
    bool isAutoScrolling() const;

    // Drops the view's own touch listener for good.
    void removeTouchListener();

    // Touch phases (own listener, or forwarded by an owner).
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               const RenderState& parentState) override;

protected:
    ScrollView() = default;
    void deaccelerateStep(float dt);
    void animateStep(float dt);
    void relocateContainer(bool animated);
    Vec2 clampOffset(const Vec2& offset) const;
    void applyOffset(const Vec2& offset);
    bool containsWorldPoint(const Vec2& world) const;

    Node* _container = nullptr;
    Size _viewSize;
    Direction _direction = Direction::BOTH;
    bool _bounceable = true;
    bool _touchEnabled = true;
    bool _clipping = true;
    bool _dragging = false;
    bool _touchMoved = false;
    bool _tracking = false;
    Vec2 _touchPoint;
    Vec2 _scrollDistance;
    ScrollViewDelegate* _delegate = nullptr;

    Vec2 _animFrom;
    Vec2 _animTo;
    float _animDuration = 0.f;
    float _animElapsed = 0.f;

    OwnTouchListener _ownListener;
};

}  // namespace extension
}  // namespace eng
