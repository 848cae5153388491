// Shows the pet's bones inside the x-ray plate. The examination screen fills the clip with a
// skeleton copy of the pet and moves the plate-shaped stencil with the plate every frame, so
// the bones appear only where the plate is held.
#pragma once

#include "engine/core/Core.h"

namespace eng {
class ClippingNode;
}

class Xray : public eng::Node {
public:
    KV_CREATE_FUNC(Xray)

    // Creates the clipping node and adds it as a child.
    bool init() override;

    eng::ClippingNode* getClippingNode() const { return m_pClippingNode; }

protected:
    Xray() = default;

private:
    eng::ClippingNode* m_pClippingNode = nullptr;
};
