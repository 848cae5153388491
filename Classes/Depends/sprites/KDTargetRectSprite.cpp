#include "Classes/Depends/sprites/KDTargetRectSprite.h"

#include "Classes/DesignSpace.h"
#include "Classes/Depends/util/KDUtil.h"

namespace kids {

KDTargetRectSprite* KDTargetRectSprite::create(const std::string& fileName) {
    return eng::createWith(new KDTargetRectSprite(), &KDTargetRectSprite::initWithFile, fileName);
}

void KDTargetRectSprite::addTargetRect(const eng::Rect& rect) {
    m_vTargetRects.push_back(eng::Rect(rect.origin.x - DESIGN_OFFSET.width,
                                       rect.origin.y - DESIGN_OFFSET.height, rect.size.width,
                                       rect.size.height));
    m_vTargetParams.push_back(KDTargetRectSpriteParam());
}

eng::Rect KDTargetRectSprite::getTargetRect(int index) const {
    const eng::Rect& r = m_vTargetRects.at(static_cast<size_t>(index));
    return eng::Rect(r.origin.x + DESIGN_OFFSET.width, r.origin.y + DESIGN_OFFSET.height,
                     r.size.width, r.size.height);
}

void KDTargetRectSprite::addTargetRect(eng::Node* node) {
    if (node == nullptr) {
        return;
    }
    addTargetRect(
        eng::Rect(node->convertToWorldSpace(eng::Vec2(0.0f, 0.0f)), node->getContentSize()));
}

void KDTargetRectSprite::addTargetRects(const std::vector<eng::Node*>& nodes) {
    for (auto* node : nodes) {
        addTargetRect(node);
    }
}

void KDTargetRectSprite::removeTargetRect(int index) {
    if (index < 0 || index >= getTargetCount()) {
        return;
    }
    m_vTargetRects.erase(m_vTargetRects.begin() + index);
    m_vTargetParams.erase(m_vTargetParams.begin() + index);
    if (m_iCurrentTarget == index) {
        m_iCurrentTarget = -1;
    } else if (m_iCurrentTarget > index) {
        // The target the tool is inside moved down one index with the others.
        --m_iCurrentTarget;
    }
}

void KDTargetRectSprite::removeAllTargetRects() {
    if (!m_vTargetRects.empty()) {
        m_vTargetRects.clear();
        m_vTargetParams.clear();
        m_iCurrentTarget = -1;
    }
}

void KDTargetRectSprite::setCollisionRect(const eng::Rect& rect) {
    if (rect.size.width != 0.0f && rect.size.height != 0.0f) {
        m_collisionRect = rect;
    }
}

void KDTargetRectSprite::setKDTargetRectSpriteDelegate(KDTargetRectSpriteDelegate* delegate) {
    setKDSpriteDelegate(delegate);
    m_pTargetDelegate = delegate;
}

eng::Rect KDTargetRectSprite::_getActionRectWorld() {
    return eng::Rect(convertToWorldSpace(m_collisionRect.origin), m_collisionRect.size);
}

int KDTargetRectSprite::firstTargetHit() {
    eng::Rect action = _getActionRectWorld();
    for (int i = 0; i < getTargetCount(); ++i) {
        if (getTargetRect(i).intersectsRect(action)) {
            return i;
        }
    }
    return -1;
}

bool KDTargetRectSprite::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (!KDSprite::onTouchBegan(touch, event)) {
        return false;
    }
    m_iLastMoveTime = KDUtil::currentMilliSecond();
    return true;
}

void KDTargetRectSprite::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    if (!getTouchable()) {
        return;
    }
    KDSprite::onTouchMoved(touch, event);
    int hit = firstTargetHit();
    if (hit >= 0) {
        float distance = touch != nullptr ? touch->getDelta().length() : 0.0f;
        int32_t now = KDUtil::currentMilliSecond();
        int32_t elapsed = KDUtil::elapsedMilliSeconds(m_iLastMoveTime, now);
        if (elapsed < 0) {
            elapsed = 0;  // a clock set backwards must not give a negative time
        }
        KDTargetRectSpriteParam& param = m_vTargetParams[static_cast<size_t>(hit)];
        param.deltaDistance = distance;
        param.totalDistance += distance;
        param.deltaTime = static_cast<float>(elapsed) / 1000.0f;
        eng::log("onTouchMoved  deltaTime : %f", static_cast<double>(param.deltaTime));
        param.totalTime += param.deltaTime;
        m_iLastMoveTime = now;
        if (m_pTargetDelegate != nullptr) {
            if (m_iCurrentTarget != -1 && m_iCurrentTarget != hit) {
                m_pTargetDelegate->onItemDidMovedOutTarget(this, m_iCurrentTarget);
            }
            m_pTargetDelegate->onItemDidMovedInTarget(this, hit, param);
        }
        m_iCurrentTarget = hit;
    } else if (m_iCurrentTarget != -1) {
        int left = m_iCurrentTarget;
        m_iCurrentTarget = -1;
        if (m_pTargetDelegate != nullptr) {
            m_pTargetDelegate->onItemDidMovedOutTarget(this, left);
        }
    }
}

void KDTargetRectSprite::reportEnd() {
    if (m_pTargetDelegate == nullptr) {
        return;
    }
    int hit = firstTargetHit();
    if (hit >= 0) {
        m_pTargetDelegate->onItemDidEndedInTarget(this, hit);
    } else {
        m_pTargetDelegate->onItemDidEndedInNoneOfTarget(this);
    }
}

void KDTargetRectSprite::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    if (!getTouchable()) {
        return;
    }
    KDSprite::onTouchEnded(touch, event);
    reportEnd();
}

void KDTargetRectSprite::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    KDSprite::onTouchCancelled(touch, event);
    reportEnd();
}

}  // namespace kids
