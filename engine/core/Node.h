// The scene-graph node: a transform (position, anchor, size, scale, rotation), children kept
// in drawing order, and the hooks that tell a node when it joins or leaves the running scene.
//
// Lifecycle, in order:
//   onEnter()                    the node becomes running (its schedules, actions and
//                                listeners resume), then its children enter in drawing order.
//                                A subclass that calls Node::onEnter() first acts after its
//                                children entered; one that acts first, before.
//   onEnterTransitionDidFinish() after the whole tree entered; goes down to children.
//   onExitTransitionDidStart()   before leaving; goes down to children.
//   onExit()                     children exit in drawing order, then the node stops running
//                                (its schedules, actions and listeners pause).
//   cleanup()                    stops its actions and drops its schedules, then the children's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/RenderState.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

class Renderer;
class Action;
class Touch;
class Scene;

class Node : public Ref {
public:
    static const int INVALID_TAG = -1;

    KV_CREATE_FUNC(Node)
    // Two-step construction; returns false to make create() fail.
    virtual bool init();
    ~Node() override;

    // --- tree ---
    // Adds a child with its own z-order and tag.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Removes a child; with cleanup its actions and schedules are dropped too.
    virtual void removeChild(Node* child, bool cleanup = true);
    // Removes the first child with this tag.
    virtual void removeChildByTag(int tag, bool cleanup = true);
    // Removes the first child with this name.
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    // Removes every child.
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Removes this node from its parent with cleanup.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // First child with the tag, or null.
    Node* getChildByTag(int tag) const;
    // First child with the name, or null.
    Node* getChildByName(const std::string& name) const;
    // Children in drawing order: z-order, then order of arrival.
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    // Gives a child a new z-order (it arrives again, behind others of that z-order).
    virtual void reorderChild(Node* child, int localZOrder);
    // The parent, or null.
    Node* getParent() const { return _parent; }
    // The scene this node is in, or null.
    Scene* getScene() const;

    // --- identity ---
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    // Arrival stamp that breaks z-order ties (higher came later).
    uint32_t getOrderOfArrival() const { return _orderOfArrival; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    // Keeps a retained reference to obj (any Ref, e.g. a boxed string).
    void setUserObject(Ref* obj);
    Ref* getUserObject() const { return _userObject; }
    // Untyped user pointer, not owned.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // --- transform ---
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void getPosition(float* x, float* y) const;
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    // Anchor in normalised content coordinates (0,0 bottom-left .. 1,1 top-right).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    // The anchor in content units.
    Vec2 getAnchorPointInPoints() const;
    // When true the position places the bottom-left corner instead of the anchor.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    // A size that follows from the node's content (a label's text) is worked out when asked.
    const Size& getContentSize() const {
        if (_contentSizePending) {
            const_cast<Node*>(this)->computeContentSize();
            _contentSizePending = false;
        }
        return _contentSize;
    }
    // Sets both scales.
    virtual void setScale(float s);
    void setScale(float sx, float sy);
    // The x scale (the common scale when both are equal).
    float getScale() const { return _scaleX; }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Rotation in degrees, positive clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    // The rectangle of the content in the parent's space (axis-aligned bounding box).
    Rect getBoundingBox() const;
    // Maps content coordinates into the parent's space.
    virtual const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    // Maps content coordinates into world (scene) coordinates.
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    // World point to content coordinates.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // Content coordinates to world.
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Like convertToNodeSpace, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    // Like convertToWorldSpace, relative to the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The touch's location in content coordinates.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- appearance ---
    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _opacity; }
    // Own opacity times the cascading parents' displayed opacity.
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _color; }
    // Own colour modulated by the cascading parents' displayed colour.
    Color3B getDisplayedColor() const;
    // When enabled, children see this node's displayed opacity (default off).
    void setCascadeOpacityEnabled(bool on) { _cascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool on) { _cascadeColor = on; }
    bool isCascadeColorEnabled() const { return _cascadeColor; }

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();
    // True while the node is part of the running scene.
    bool isRunning() const { return _running; }

    // --- drawing ---
    // Skips invisible subtrees; draws children below zero, itself, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform,
                       const RenderState& parentState);
    // Draws this node alone; the base node draws nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& transform,
                      const RenderState& state);

    // --- actions ---
    // Starts an action on this node; returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    // First running action with the tag, or null.
    Action* getActionByTag(int tag) const;
    void stopAllActions();
    size_t getNumberOfRunningActions() const;

    // --- scheduling ---
    // Calls update(dt) every frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    // Per-frame hook used by scheduleUpdate().
    virtual void update(float dt);
    // Calls fn every `interval` seconds (0: every frame) under `key`.
    void schedule(const std::function<void(float)>& fn, float interval, const std::string& key);
    // Like schedule, running `repeat` extra times (-1 forever) after `delay` seconds.
    void schedule(const std::function<void(float)>& fn, float interval, int repeat, float delay,
                  const std::string& key);
    // Every frame under `key`.
    void schedule(const std::function<void(float)>& fn, const std::string& key);
    // Calls fn once after `delay` seconds.
    void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses this node's schedules, actions and event listeners.
    virtual void pause();
    // Resumes them.
    virtual void resume();

    // --- helpers ---
    // Short text for logs: class-less description with name, tag and position.
    std::string getDescription() const;

    Node();

protected:
    void markTransformDirty();
    // The content size follows from something that changed: the next read of it calls
    // computeContentSize() first (once), which sets it with setContentSize().
    void markContentSizePending() { _contentSizePending = true; }
    bool isContentSizePending() const { return _contentSizePending; }
    virtual void computeContentSize() {}
    // Appends this subtree's nodes in drawing order (used for touch priority).
    void collectInDrawOrder(std::vector<Node*>& out);
    friend class EventDispatcher;

private:
    void insertChild(Node* child, int z);
    void detachChild(size_t index, bool cleanup);

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    int _localZOrder = 0;
    uint32_t _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    Ref* _userObject = nullptr;
    void* _userData = nullptr;

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    mutable bool _contentSizePending = false;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    bool _ignoreAnchorPointForPosition = false;
    mutable AffineTransform _transform;
    mutable bool _transformDirty = true;

    bool _visible = true;
    uint8_t _opacity = 255;
    Color3B _color = Color3B::WHITE;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;

    bool _running = false;
    bool _transitionFinished = false;
    // Set while the parent takes this node out, so a removal from its own exit hooks is a no-op.
    bool _detaching = false;
};

}  // namespace eng
