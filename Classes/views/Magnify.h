// The magnifying glass's view: a full-screen layer that shows a content node 1.5 times
// larger through the lens-shaped mask, keeping the content point under the lens in place.
// The examination screen builds the content (background, a copy of the pet, a snapshot of
// the outer injuries) and calls paint() every frame with the glass's position.
#pragma once

#include "Classes/base/LayerBase.h"
#include "engine/core/Core.h"

namespace eng {
class ClippingNode;
class Sprite;
}  // namespace eng

class Magnify : public eng::Layer, public ScreenFitting {
public:
    // The lens centre inside the glass picture; the glass tool uses the same anchor point.
    static const eng::Vec2 kLensAnchor;
    // How much larger the content is drawn.
    static constexpr float kZoom = 1.5f;
    // Mask alpha a pixel must exceed to show the content.
    static constexpr float kMaskThreshold = 0.7f;

    KV_CREATE_FUNC(Magnify)

    // The mask from "content/game/magnifying_glass_mask.png" and a screen-sized clipping node.
    bool init() override;

    // Stays at the screen's corner, screen-sized, and takes its content's new size.
    void fitScreen() override;

    // The lens shows `node` one and a half times larger; its size is kept for re-centring.
    void setContentNode(eng::Node* node);
    // Moves the lens to `position` (world point) and the content so that the point under it
    // stays fixed while everything around it is drawn larger.
    void paint(const eng::Vec2& position);

    eng::Node* getContentNode() const { return m_pContentNode; }
    eng::Sprite* getMask() const { return m_pMask; }
    eng::ClippingNode* getClippingNode() const { return m_pClippingNode; }

protected:
    Magnify() = default;

private:
    eng::Size m_contentSize;
    eng::Node* m_pContentNode = nullptr;
    eng::Sprite* m_pMask = nullptr;
    eng::ClippingNode* m_pClippingNode = nullptr;
};
