// Shows the pet's bones inside the x-ray plate. The examination screen fills the clip with a
// skeleton copy of the pet and moves the plate-shaped stencil with the plate every frame, so
// the bones appear only where the plate is held.
#pragma once

#include "Classes/base/LayerBase.h"
#include "engine/core/Core.h"

namespace eng {
class ClippingNode;
}

class Xray : public eng::Node, public ScreenFitting {
public:
    KV_CREATE_FUNC(Xray)

    // Creates the clipping node and adds it as a child.
    bool init() override;

    eng::ClippingNode* getClippingNode() const { return m_pClippingNode; }
    // Stays at the screen's corner: the plate's mask and the x-ray pet inside are in world
    // coordinates, and the pet lays itself out.
    void fitScreen() override { setPosition(eng::Vec2::ZERO); }

protected:
    Xray() = default;

private:
    eng::ClippingNode* m_pClippingNode = nullptr;
};
