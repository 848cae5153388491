/*
 * Keeps the node tree and what follows from it: local and world transforms, cascaded opacity and
 * colour, enter and exit hooks, draw order, and the actions, timers and listeners tied to a node.
 * A parent retains its children and keeps them sorted by local z order, which drawing relies on.
 * Adding to a running parent enters the child; removal from one runs the exit hooks, then the
 * optional cleanup, then drops the reference. Transform setters only mark the cached matrix dirty,
 * and the next read rebuilds it. The Director's scheduler, action manager and event dispatcher
 * hold the rest.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"

namespace eng {

namespace {
// Shared by all nodes and raised on each insert and reorder, so a later arrival carries a higher
// number, starting at 1.
uint32_t s_arrivalCounter = 0;

Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}
}  // namespace

Node::Node() = default;

Node::~Node() {
    // A child retained elsewhere outlives this node, so its parent pointer is cleared before the
    // reference is dropped.
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    if (_userObject) {
        _userObject->release();
    }
    Director* director = Director::getInstance();
    director->getActionManager()->forgetTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

bool Node::init() {
    return true;
}

// --- tree ---

void Node::addChild(Node* child) {
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->_tag : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        return;
    }
    if (child->_parent) {
        // Adding a node that already has a parent is a programming error; keep the tree sane.
        logWarning("Node::addChild: child already has a parent, ignored");
        return;
    }
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        return;
    }
    if (child->_parent) {
        logWarning("Node::addChild: child already has a parent, ignored");
        return;
    }
    child->_name = name;
    insertChild(child, localZOrder);
}

// Common end of the adding overloads, which have already checked for null and for a parent.
// upper_bound() finds the first child with a greater z, so equal ones stay in order of arrival:
// among 0, 0, 5 a new 0 lands at index 2.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->_localZOrder = z;
    child->_orderOfArrival = ++s_arrivalCounter;
    auto pos = std::upper_bound(_children.begin(), _children.end(), z,
                                [](int zz, const Node* n) { return zz < n->_localZOrder; });
    _children.insert(pos, child);
    child->_parent = this;
    child->markTransformDirty();
    // The child enters last, when it is in the list and knows its parent, since its hooks may look
    // at the tree. If this node's own transition has ended, the child is told so right away;
    // otherwise onEnterTransitionDidFinish() passes it on later.
    if (_running) {
        child->onEnter();
        if (_transitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = _children[index];
    // An exit hook may ask for the same removal again; the flag makes that nested call do nothing,
    // so the hooks run once.
    if (child->_detaching) {
        return;
    }
    child->_detaching = true;
    // Keep the child alive while its exit hooks run.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, actions and timers stay registered, paused by onExit(), and resume() in
    // onEnter() continues them if the node is added again.
    if (cleanup) {
        child->cleanup();
    }
    // The hooks may have changed the list; find the child again.
    auto it = std::find(_children.begin(), _children.end(), child);
    // The release here gives up the parent's reference; the local one keeps the child alive until
    // its flag has been reset below.
    if (it != _children.end()) {
        _children.erase(it);
        child->_parent = nullptr;
        child->release();
    }
    child->_detaching = false;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) {
        return;
    }
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) {
        detachChild(static_cast<size_t>(it - _children.begin()), cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // A child already being taken out (this call came from its exit hooks) is left to that removal.
    for (;;) {
        // Works from the back, and searches anew each round because exit hooks may have changed
        // the list. With three children and the last one being detached, i goes from 3 to 2 and
        // the child at index 1 is removed.
        size_t i = _children.size();
        while (i > 0 && _children[i - 1]->_detaching) {
            --i;
        }
        if (i == 0) {
            break;
        }
        detachChild(i - 1, cleanup);
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) {
        // The parent's reference may be the last one, so this node can be gone when the call
        // returns.
        _parent->removeChild(this, cleanup);
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children) {
        if (c->_tag == tag) {
            return c;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children) {
        if (c->_name == name) {
            return c;
        }
    }
    return nullptr;
}

// Takes the child out and puts it back by the rule of insertChild(), so it lands after siblings of
// equal z. Neither the reference count nor the hooks are involved, because the child never stops
// belonging to this node.
void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) {
        return;
    }
    _children.erase(it);
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++s_arrivalCounter;
    auto pos = std::upper_bound(_children.begin(), _children.end(), localZOrder,
                                [](int zz, const Node* n) { return zz < n->_localZOrder; });
    _children.insert(pos, child);
}

void Node::setLocalZOrder(int z) {
    // The parent's list is sorted by z, so the value must change through the parent; writing it
    // directly would leave the child at its old place.
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
    }
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) {
        n = n->_parent;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setUserObject(Ref* obj) {
    // Retained before the old object is released, so setting the same object again cannot drop its
    // last reference in between.
    if (obj) {
        obj->retain();
    }
    if (_userObject) {
        _userObject->release();
    }
    _userObject = obj;
}

// --- transform ---

void Node::markTransformDirty() {
    _transformDirty = true;
}

void Node::setPosition(const Vec2& p) {
    _position = p;
    markTransformDirty();
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    const Size& size = getContentSize();
    return Vec2(_anchorPoint.x * size.width, _anchorPoint.y * size.height);
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    _contentSizePending = false;  // a size given wins over one worked out later
    _contentSize = size;
    markTransformDirty();
}

void Node::setScale(float s) {
    _scaleX = _scaleY = s;
    markTransformDirty();
}

void Node::setScale(float sx, float sy) {
    _scaleX = sx;
    _scaleY = sy;
    markTransformDirty();
}

void Node::setScaleX(float s) {
    _scaleX = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    _scaleY = s;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    // Example without rotation or scale: size 40 by 20, anchor (0.5, 0.5) and position (100, 50)
    // give ap = (20, 10) and put the node's corner at (80, 40). With the anchor ignored for the
    // position, ap is added first and the corner lands at (100, 50).
    if (_transformDirty) {
        Vec2 ap = getAnchorPointInPoints();
        float x = _position.x, y = _position.y;
        if (_ignoreAnchorPointForPosition) {
            x += ap.x;
            y += ap.y;
        }
        float cs = 1.f, sn = 0.f;
        if (_rotation != 0.f) {
            double rad = static_cast<double>(_rotation) * M_PI / 180.0;
            cs = static_cast<float>(std::cos(rad));
            sn = static_cast<float>(std::sin(rad));
        }
        // translate(position) * rotate(clockwise) * scale * translate(-anchor)
        float a = cs * _scaleX, b = -sn * _scaleX;
        float c = sn * _scaleY, d = cs * _scaleY;
        _transform =
            AffineTransform(a, b, c, d, x - (a * ap.x + c * ap.y), y - (b * ap.x + d * ap.y));
        _transformDirty = false;
    }
    return _transform;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().invert();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Goes from the inside out: each parent's transform is applied after what has been gathered so
    // far. The world result is not cached, so a parent's change needs no marking of its children.
    for (const Node* p = _parent; p; p = p->_parent) {
        t = t.concat(p->getNodeToParentTransform());
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().invert();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(Vec2::ZERO, getContentSize()));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measured from the anchor point instead of the corner: with an anchor point of (20, 10), node
    // point (25, 10) becomes (5, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

// --- appearance ---

void Node::setVisible(bool visible) {
    _visible = visible;
}

void Node::setOpacity(uint8_t opacity) {
    _opacity = opacity;
}

uint8_t Node::getDisplayedOpacity() const {
    float o = _opacity;
    // Climbs while each parent cascades and stops at the first that does not, as visit() does. The
    // float is rounded once at the end: 128 under a parent of 128 gives 64.25, so 64.
    for (const Node* p = _parent; p && p->_cascadeOpacity; p = p->_parent) {
        o = o * p->_opacity / 255.f;
    }
    return static_cast<uint8_t>(std::lround(o));
}

void Node::setColor(const Color3B& color) {
    _color = color;
}

Color3B Node::getDisplayedColor() const {
    Color3B c = _color;
    for (const Node* p = _parent; p && p->_cascadeColor; p = p->_parent) {
        c = c.modulate(p->_color);
    }
    return c;
}

// --- lifecycle ---

void Node::onEnter() {
    // Marked running before the children are reached, so a child added by a hook enters through
    // insertChild(); the check on _running in the loop keeps such a child from entering twice.
    _transitionFinished = false;
    _running = true;
    resume();
    // A child's onEnter may add or remove siblings.
    forEachRetained(_children, [this](Node* c) {
        if (c->_parent == this && !c->_running) {
            c->onEnter();
        }
    });
}

void Node::onEnterTransitionDidFinish() {
    _transitionFinished = true;
    forEachRetained(_children, [this](Node* c) {
        // An earlier sibling's hook may have removed this child; it is then no longer told.
        if (c->_parent == this) {
            c->onEnterTransitionDidFinish();
        }
    });
}

void Node::onExitTransitionDidStart() {
    forEachRetained(_children, [this](Node* c) {
        if (c->_parent == this) {
            c->onExitTransitionDidStart();
        }
    });
}

void Node::onExit() {
    // The reverse of onEnter(): children leave first, while this node still counts as running.
    forEachRetained(_children, [this](Node* c) {
        if (c->_parent == this && c->_running) {
            c->onExit();
        }
    });
    pause();
    _running = false;
}

// Reaches children whether running or not. Listeners are not removed here; the destructor does
// that.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachRetained(_children, [](Node* c) { c->cleanup(); });
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform,
                 const RenderState& parentState) {
    if (!_visible) {
        return;
    }
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    // own is what this node draws with, down is what its children inherit. Without cascading,
    // children start from full opacity and white, cut off from this node and from everything above
    // it.
    RenderState own;
    own.opacity = parentState.opacity * (_opacity / 255.f);
    own.color = _color.modulate(parentState.color);
    RenderState down;
    down.opacity = _cascadeOpacity ? own.opacity : 1.f;
    down.color = _cascadeColor ? own.color : Color3B::WHITE;

    // Relies on the list being sorted by z: children below zero are drawn behind this node, the
    // rest in front. With z of -1, 0 and 3, the order is the -1 child, this node, then 0 and 3.
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(renderer, world, down);
    }
    draw(renderer, world, own);
    for (; i < _children.size(); ++i) {
        _children[i]->visit(renderer, world, down);
    }
}

void Node::draw(Renderer&, const AffineTransform&, const RenderState&) {}

// Must list nodes in the order visit() draws them, so the two need to change together. Unlike
// visit(), it does not leave out invisible nodes.
void Node::collectInDrawOrder(std::vector<Node*>& out) {
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->collectInDrawOrder(out);
    }
    out.push_back(this);
    for (; i < _children.size(); ++i) {
        _children[i]->collectInDrawOrder(out);
    }
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (action) {
        // An action given to a node that is not running starts paused, as do the timers below;
        // resume() in onEnter() sets them going.
        actions()->addAction(action, this, !_running);
    }
    return action;
}

void Node::stopAction(Action* action) {
    actions()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, this);
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}

size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling ---

void Node::scheduleUpdate() {
    scheduler()->scheduleUpdate(this, !_running);
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& fn, float interval, const std::string& key) {
    scheduler()->schedule(fn, this, interval, Scheduler::REPEAT_FOREVER, 0.f, !_running, key);
}

void Node::schedule(const std::function<void(float)>& fn, float interval, int repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(fn, this, interval, repeat, delay, !_running, key);
}

void Node::schedule(const std::function<void(float)>& fn, const std::string& key) {
    schedule(fn, 0.f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
    scheduler()->schedule(fn, this, 0.f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

void Node::pause() {
    scheduler()->pauseTarget(this);
    actions()->pauseTarget(this);
    dispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler()->resumeTarget(this);
    actions()->resumeTarget(this);
    dispatcher()->resumeEventListenersForTarget(this);
}

std::string Node::getDescription() const {
    // The name is any length: only the numbers go through a buffer.
    char numbers[96];
    std::snprintf(numbers, sizeof(numbers), "\" tag=%d pos=(%.1f, %.1f)>", _tag,
                  static_cast<double>(_position.x), static_cast<double>(_position.y));
    // The quote that closes the name comes from the start of numbers.
    return "<Node name=\"" + _name + numbers;
}

}  // namespace eng
