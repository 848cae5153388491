/*
 * Scrolls a container node by changing its position. A drag goes from onTouchMoved() through
 * setContentOffset() to applyOffset(), the one place that moves the container and tells the
 * delegate. Lifting the finger after a drag schedules deaccelerateStep(), which coasts until the
 * content is slow or too far out and then lets relocateContainer() bring it back with
 * animateStep(). The two schedules have their own keys, and a new touch stops both. _tracking
 * marks the touch being followed, and the other touch methods ignore calls while it is false.
 */
#include "engine/ui/extension/ScrollView.h"

#include "engine/core/Renderer.h"
#include "engine/ui/ScrollInertia.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace extension {

namespace {
const char* const kDeaccelerateKey = "kv_scroll_deaccelerate";
const char* const kAnimateKey = "kv_scroll_animate";
constexpr float kMinSpeed = 1.f;       // per 1/60 s
constexpr float kBounceMargin = 0.2f;  // how far past an end inertia may carry (of the view)
}  // namespace

ScrollView* ScrollView::create() {
    return create(Size(200.f, 200.f), nullptr);
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return createWith(new ScrollView(), &ScrollView::initWithViewSize, viewSize, container);
}

bool ScrollView::init() {
    return initWithViewSize(Size(200.f, 200.f), nullptr);
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) {
        return false;
    }
    setContainer(container ? container : Node::create());
    setViewSize(viewSize);
    return true;
}

// Null is ignored, so once a container is set there is always one, which the offset methods rely
// on. The zero anchor makes the container's position the place of its lower left corner, and so
// the content offset.
void ScrollView::setContainer(Node* container) {
    if (!container || container == _container) {
        return;
    }
    if (_container) {
        removeChild(_container, true);
    }
    _container = container;
    _container->ignoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    addChild(_container);
}

void ScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    Node::setContentSize(size);
}

Vec2 ScrollView::getContentOffset() const {
    return _container->getPosition();
}

// Sizes count with the container's scale. In a view 200 high, a container 500 high gives y limits
// of -300 and 0. One 120 high gives 80 for both limits, which pins it.
Vec2 ScrollView::getMaxContainerOffset() const {
    Vec2 lo(_viewSize.width - _container->getContentSize().width * _container->getScaleX(),
            _viewSize.height - _container->getContentSize().height * _container->getScaleY());
    // A container shorter than the view stays at its top edge.
    return Vec2(0.f, std::max(0.f, lo.y));
}

// Only x is cut at 0 here; y is handled by the maximum. Between them the minimum never exceeds the
// maximum on either axis, as std::clamp in clampOffset() requires.
Vec2 ScrollView::getMinContainerOffset() const {
    Vec2 lo(_viewSize.width - _container->getContentSize().width * _container->getScaleX(),
            _viewSize.height - _container->getContentSize().height * _container->getScaleY());
    // A container narrower than the view stays at its left edge.
    return Vec2(std::min(0.f, lo.x), lo.y);
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = getMinContainerOffset();
    Vec2 hi = getMaxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

void ScrollView::applyOffset(const Vec2& offset) {
    _container->setPosition(offset);
    if (_delegate) {
        // The delegate may drop the last outside reference to this view during the call; this one
        // keeps it alive until the call returns.
        RefPtr<ScrollView> keep(this);
        _delegate->scrollViewDidScroll(this);
    }
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // A running animation would overwrite the new offset at its next step.
    unschedule(kAnimateKey);
    applyOffset(_bounceable ? offset : clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    // animateStep() divides by the duration, so zero or less is applied at once.
    if (seconds <= 0.f) {
        unschedule(kAnimateKey);
        applyOffset(offset);
        return;
    }
    _animFrom = getContentOffset();
    _animTo = offset;
    _animDuration = seconds;
    _animElapsed = 0.f;
    // A call during a running animation reuses its schedule and starts afresh from the present
    // offset, with the elapsed time back at 0.
    if (!isScheduled(kAnimateKey)) {
        schedule([this](float dt) { animateStep(dt); }, kAnimateKey);
    }
}

void ScrollView::animateStep(float dt) {
    _animElapsed += dt;
    float t = std::min(1.f, _animElapsed / _animDuration);
    // Unschedule before the last applyOffset(): the delegate may start another animation from that
    // call, and unscheduling afterwards would stop the new one.
    if (t >= 1.f) {
        unschedule(kAnimateKey);
    }
    applyOffset(_animFrom.lerp(_animTo, t));
}

bool ScrollView::isAutoScrolling() const {
    return isScheduled(kDeaccelerateKey) || isScheduled(kAnimateKey);
}

void ScrollView::relocateContainer(bool animated) {
    Vec2 current = getContentOffset();
    Vec2 target = clampOffset(current);
    // With a single scroll direction the other axis keeps its offset, even out of range. An offset
    // already in place makes no call, so the delegate hears nothing.
    if (_direction == Direction::HORIZONTAL) {
        target.y = current.y;
    } else if (_direction == Direction::VERTICAL) {
        target.x = current.x;
    }
    if (target != current) {
        setContentOffset(target, animated);
    }
}

void ScrollView::deaccelerateStep(float dt) {
    if (_dragging) {
        unschedule(kDeaccelerateKey);
        return;
    }
    // Speed is counted per 1/60 s, so a step of 1/30 s counts as 2 frames.
    float frames = dt * 60.f;
    Vec2 next = getContentOffset() + scroll::coast(_scrollDistance, frames);
    if (!_bounceable) {
        next = clampOffset(next);
    }
    applyOffset(next);
    Vec2 lo = getMinContainerOffset();
    Vec2 hi = getMaxContainerOffset();
    // A bounceable view 200 wide lets inertia run 40 past an end before the spring-back starts.
    // Without bouncing the margin is zero, so reaching an end stops the inertia.
    Vec2 margin = _bounceable
                      ? Vec2(_viewSize.width * kBounceMargin, _viewSize.height * kBounceMargin)
                      : Vec2::ZERO;
    bool slow =
        std::fabs(_scrollDistance.x) <= kMinSpeed && std::fabs(_scrollDistance.y) <= kMinSpeed;
    bool tooFar = next.x <= lo.x - margin.x || next.x >= hi.x + margin.x ||
                  next.y <= lo.y - margin.y || next.y >= hi.y + margin.y;
    if (slow || tooFar) {
        unschedule(kDeaccelerateKey);
        relocateContainer(true);
    }
}

void ScrollView::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    if (!enabled) {
        _dragging = false;
        _touchMoved = false;
        _tracking = false;
    }
}

bool ScrollView::containsWorldPoint(const Vec2& world) const {
    Vec2 local = convertToNodeSpace(world);
    return local.x >= 0.f && local.y >= 0.f && local.x <= _viewSize.width &&
           local.y <= _viewSize.height;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    // A second finger is refused while one is being followed.
    if (!_touchEnabled || _tracking) {
        return false;
    }
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    if (!containsWorldPoint(touch->getLocation())) {
        return false;
    }
    // The finger catches moving content where it is, even in the middle of a spring-back.
    unschedule(kDeaccelerateKey);
    unschedule(kAnimateKey);
    _tracking = true;
    _touchPoint = touch->getLocation();
    _touchMoved = false;
    _dragging = true;
    _scrollDistance = Vec2::ZERO;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!_tracking || !_touchEnabled) {
        return;
    }
    Vec2 point = touch->getLocation();
    Vec2 move = point - _touchPoint;
    if (!_touchMoved) {
        float along = _direction == Direction::HORIZONTAL ? std::fabs(move.x)
                      : _direction == Direction::VERTICAL ? std::fabs(move.y)
                                                          : move.length();
        // _touchPoint still holds the starting point here, so slow moves add up. In a vertical
        // view a finger 5 away does nothing, at 9 the drag begins, and going on to 12 scrolls by
        // 3.
        if (along < kMoveThreshold) {
            return;
        }
        // The part inside the threshold is not scrolled, so the content does not jump.
        _touchMoved = true;
        _touchPoint = point;
        return;
    }
    _touchPoint = point;
    switch (_direction) {
        case Direction::HORIZONTAL:
            move.y = 0.f;
            break;
        case Direction::VERTICAL:
            move.x = 0.f;
            break;
        case Direction::NONE:
            move = Vec2::ZERO;
            break;
        case Direction::BOTH:
            break;
    }
    // The last move before the finger lifts becomes the starting speed of the inertia.
    _scrollDistance = move;
    setContentOffset(getContentOffset() + move, false);
}

void ScrollView::onTouchEnded(Touch*, Event*) {
    if (!_tracking) {
        return;
    }
    _tracking = false;
    _dragging = false;
    if (_touchMoved) {
        // _dragging had to be cleared first, as deaccelerateStep() gives up while it is set.
        schedule([this](float dt) { deaccelerateStep(dt); }, kDeaccelerateKey);
    } else {
        // A tap may have stopped a spring-back halfway, so the content is brought into range here
        // too.
        relocateContainer(true);
    }
    _touchMoved = false;
}

// A cancelled touch gives no inertia, only the return into range.
void ScrollView::onTouchCancelled(Touch*, Event*) {
    if (!_tracking) {
        return;
    }
    _tracking = false;
    _dragging = false;
    _touchMoved = false;
    relocateContainer(true);
}

void ScrollView::removeTouchListener() {
    _ownListener.dropForGood();
}

void ScrollView::onEnter() {
    Layer::onEnter();
    _ownListener.activate(this);
}

void ScrollView::onExit() {
    // Forget the current touch; a _tracking flag left set would make onTouchBegan() refuse every
    // touch after the view enters a scene again.
    _tracking = false;
    _dragging = false;
    _touchMoved = false;
    _ownListener.deactivate();
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform,
                       const RenderState& parentState) {
    if (!_clipping || !isVisible()) {
        Layer::visit(renderer, parentTransform, parentState);
        return;
    }
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    Rect box(0.f, 0.f, _viewSize.width, _viewSize.height);
    // The content is drawn first and the shape that cuts it comes after beginStencil(). That box
    // is drawn with the view's own world transform, so the cut follows the view's position and
    // scale. Layer::visit() gets the parent's transform, just as in the unclipped case.
    renderer.beginClip(world.apply(box), false);
    Layer::visit(renderer, parentTransform, parentState);
    renderer.beginStencil();
    renderer.drawSolidRect(box, world, Color4B::WHITE);
    renderer.endClip(1.f);
}

}  // namespace extension
}  // namespace eng
