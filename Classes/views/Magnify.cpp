#include "Classes/views/Magnify.h"

#include "Classes/DesignSpace.h"
#include "engine/render/Render.h"

const eng::Vec2 Magnify::kLensAnchor(0.62827224f, 0.6880734f);

bool Magnify::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const char* maskFile = "content/game/magnifying_glass_mask.png";
    m_pMask = eng::Sprite::create(maskFile);
    if (m_pMask != nullptr) {
        m_pMask->setAnchorPoint(kLensAnchor);
    } else {
        // Without its mask the lens shows nothing; the glass itself still works.
        eng::logWarning("Magnify::init: no mask picture %s", maskFile);
    }
    m_pClippingNode = eng::ClippingNode::create(m_pMask);
    if (m_pClippingNode == nullptr) {
        return false;
    }
    m_pClippingNode->setAlphaThreshold(kMaskThreshold);
    addChild(m_pClippingNode);
    m_pClippingNode->ignoreAnchorPointForPosition(false);
    m_pClippingNode->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    fitScreen();
    return true;
}

void Magnify::fitScreen() {
    setPosition(eng::Vec2::ZERO);
    // Screen-sized and centred, so a point in the clipping node is the same world point.
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    m_pClippingNode->setContentSize(SCREEN_SIZE);
    m_pClippingNode->setPosition(eng::Vec2(visible.width * 0.5f, visible.height * 0.5f));
    if (m_pContentNode != nullptr) {
        m_contentSize = m_pContentNode->getContentSize();
    }
}

void Magnify::setContentNode(eng::Node* node) {
    if (node == nullptr) {
        eng::log("Magnify::setContentNode: no content");
        return;
    }
    if (m_pContentNode != nullptr && m_pContentNode != node) {
        m_pContentNode->removeFromParent();
    }
    m_pContentNode = node;
    if (node->getParent() != m_pClippingNode) {
        m_pClippingNode->addChild(node);
    }
    m_contentSize = node->getContentSize();
    node->setScale(kZoom);
}

void Magnify::paint(const eng::Vec2& position) {
    if (m_pContentNode != nullptr) {
        m_pContentNode->setPosition(position);
        // The content point under the lens is the anchor, the one point scaling leaves in
        // place. A content without size keeps its corner there instead of dividing by zero.
        const float ax = m_contentSize.width != 0.0f ? position.x / m_contentSize.width : 0.0f;
        const float ay = m_contentSize.height != 0.0f ? position.y / m_contentSize.height : 0.0f;
        m_pContentNode->setAnchorPoint(eng::Vec2(ax, ay));
    }
    if (m_pMask != nullptr) {
        m_pMask->setPosition(m_pClippingNode->convertToNodeSpace(position));
    }
}
