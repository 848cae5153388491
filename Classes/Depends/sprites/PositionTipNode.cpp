/*
 * Builds a marker from two pictures, the circle a child of the point, and starts the circle's
 * endless pulse when the node enters the scene.
 */
#include "Classes/Depends/sprites/PositionTipNode.h"

namespace kids {

PositionTipNode* PositionTipNode::create() {
    return eng::createWith(new PositionTipNode(), &PositionTipNode::init);
}

bool PositionTipNode::init() {
    if (!eng::Node::init()) {
        return false;
    }
    m_pPoint = eng::Sprite::create("content/game/point.png");
    m_pCircle = eng::Sprite::create("content/game/circle.png");
    if (m_pPoint == nullptr || m_pCircle == nullptr) {
        return false;
    }
    addChild(m_pPoint);
    const eng::Size size = m_pPoint->getContentSize();
    // A child's position is measured from its parent's lower left corner, so half the size is the
    // centre.
    m_pCircle->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    m_pPoint->addChild(m_pCircle);
    return true;
}

void PositionTipNode::onEnter() {
    eng::Node::onEnter();
    if (m_pCircle->getActionByTag(kPulseTag) == nullptr) {
        // One cycle lasts 0.25 + 0.5 + 0.25 = 1 second and ends at normal scale.
        auto* pulse = eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(0.25f, 0.75f), eng::ScaleTo::create(0.5f, 1.25f),
            eng::ScaleTo::create(0.25f, 1.0f), nullptr));
        pulse->setTag(kPulseTag);
        m_pCircle->runAction(pulse);
    }
}

}  // namespace kids
