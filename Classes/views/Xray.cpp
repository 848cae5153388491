/*
 * Sets up the node with one clipping child; init fails if either cannot be made.
 */
#include "Classes/views/Xray.h"

#include "engine/render/Render.h"

bool Xray::init() {
    if (!eng::Node::init()) {
        return false;
    }
    m_pClippingNode = eng::ClippingNode::create();
    if (m_pClippingNode == nullptr) {
        return false;
    }
    addChild(m_pClippingNode);
    return true;
}
