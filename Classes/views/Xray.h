// The x-ray viewer: a node holding a clipping node. The examination screen puts the second
// copy of the pet (playing its skeleton movement) into the clipping node and gives it the
// plate-shaped stencil, which follows the x-ray plate every frame, so the skeleton shows
// through the plate wherever it is dragged.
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
