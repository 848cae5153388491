/*
 * Draws a node's children through a cut-out given by a second node, the stencil, which is kept
 * outside the child list. For that reason the enter and exit events and the transform are passed
 * on to it by hand. Drawing measures the stencil's bounding box, then asks the renderer for a mask
 * and falls back to a clip when it gets none. The two ways draw stencil and children in opposite
 * order.
 */
#include "engine/render/ClippingNode.h"

#include <algorithm>

#include "engine/core/Renderer.h"

namespace eng {

namespace {

// Bounding box, in the space `world` maps into, of every visible node of a subtree.
void subtreeBounds(const Node* node, const AffineTransform& world, Rect& box, bool& any) {
    // A hidden node hides its whole subtree, so its children are not measured either.
    if (!node->isVisible()) {
        return;
    }
    const Size& size = node->getContentSize();
    if (size.width > 0 && size.height > 0) {
        const Rect r = world.apply(Rect(Vec2::ZERO, size));
        if (any) {
            box = box.unionWithRect(r);
        } else {
            // The first rectangle replaces the box, because a union with the initial one could
            // stretch it over a place nothing covers.
            box = r;
            any = true;
        }
    }
    for (const Node* child : node->getChildren()) {
        subtreeBounds(child, child->getNodeToParentTransform().concat(world), box, any);
    }
}

}  // namespace

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    using InitWithStencil = bool (ClippingNode::*)(Node*);
    // init is overloaded, so the cast picks the version that takes the stencil.
    return createWith(new ClippingNode(), static_cast<InitWithStencil>(&ClippingNode::init),
                      stencil);
}

ClippingNode::~ClippingNode() {
    if (_stencil && _stencil->isRunning()) {
        _stencil->onExit();
    }
}

bool ClippingNode::init() {
    return init(nullptr);
}

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) {
        return false;
    }
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (_stencil.get() == stencil) {
        return;
    }
    // The old stencil has to leave the scene before the assignment, which may drop the last
    // reference to it.
    if (_stencil && _stencil->isRunning()) {
        _stencil->onExitTransitionDidStart();
        _stencil->onExit();
    }
    _stencil = stencil;
    if (_stencil && isRunning()) {
        _stencil->onEnter();
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) {
        _stencil->onEnter();
    }
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) {
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart() {
    // Leaving runs in the reverse order of entering: stencil first, then this node.
    if (_stencil) {
        _stencil->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) {
        _stencil->onExit();
    }
    Node::onExit();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform,
                         const RenderState& parentState) {
    if (!isVisible()) {
        return;
    }
    if (!_stencil || !_stencil->isVisible()) {
        // Nothing to cut with: the inside is empty, so only an inverted node shows anything.
        if (_inverted) {
            Node::visit(renderer, parentTransform, parentState);
        }
        return;
    }
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    Rect box;
    bool any = false;
    subtreeBounds(_stencil.get(), _stencil->getNodeToParentTransform().concat(world), box, any);
    if (!any && !_inverted) {
        return;
    }
    if (renderer.beginMask(box, _inverted)) {
        // The stencil takes this node's world transform as its parent's, and a fresh state, so
        // parentState does not reach the mask.
        _stencil->visit(renderer, world, RenderState());
        renderer.beginMaskedContent(_alphaThreshold);
        Node::visit(renderer, parentTransform, parentState);
        renderer.endMask();
        return;
    }
    // Here the children are drawn before the stencil, so the threshold is handed over at the end.
    renderer.beginClip(box, _inverted);
    Node::visit(renderer, parentTransform, parentState);
    renderer.beginStencil();
    _stencil->visit(renderer, world, RenderState());
    renderer.endClip(_alphaThreshold);
}

}  // namespace eng
