#pragma once
// ClippingNode: shows its children only where a stencil node is drawn (or only where it is
// not, when inverted). With an alpha threshold below 1, only stencil pixels whose alpha is
// above the threshold count, so a soft-edged mask picture cuts a hard-edged window.
//
// The stencil is not a child: it is drawn with the clipping node's transform, never shown,
// and enters and exits the scene with the clipping node. The work is bounded by the
// stencil's bounding box, not by the screen.

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"

namespace eng {

class ClippingNode : public Node {
public:
    // A clipping node without stencil (shows nothing until it gets one, unless inverted).
    static ClippingNode* create();
    // A clipping node with its stencil.
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    bool init() override;
    // Sets the stencil.
    virtual bool init(Node* stencil);

    // Replaces the stencil (retained; null removes it).
    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil.get(); }
    // Stencil alpha (0..1) a pixel must exceed to count; 1 (the default) counts every drawn
    // stencil pixel.
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    // Shows the children outside the stencil instead of inside.
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               const RenderState& parentState) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

private:
    RefPtr<Node> _stencil;
    float _alphaThreshold = 1.f;
    bool _inverted = false;
};

}  // namespace eng
