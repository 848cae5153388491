/*
 * Tests a tool's collision rectangle against a list of targets and turns the results into
 * moved-in, moved-out and ended reports. A move goes through KDSprite first, then reportMove finds
 * the target hit and adds to its figures. On release glideOntoNearTarget may carry a near miss
 * onto a target before reportEnd tests for a real overlap. m_vTargetRects and m_vTargetParams run
 * in parallel, and m_iCurrentTarget is an index into both or -1, so changes to the list must keep
 * the three in step.
 */
#include "Classes/Depends/sprites/KDTargetRectSprite.h"

#include <algorithm>
#include <cmath>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/util/KDUtil.h"

namespace kids {

KDTargetRectSprite* KDTargetRectSprite::create(const std::string& fileName) {
    return eng::createWith(new KDTargetRectSprite(), &KDTargetRectSprite::initWithFile, fileName);
}

void KDTargetRectSprite::addTargetRect(const eng::Rect& rect) {
    // Stored without the offset that getTargetRect adds back. The figures pushed below give both
    // lists the same index for this target.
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
    // If the tool is inside target 3 and target 1 goes, the current index becomes 2. Removing the
    // current target sets -1 without a moved-out report.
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

float KDTargetRectSprite::gapBetween(const eng::Rect& a, const eng::Rect& b) {
    // An axis on which the spans overlap gives 0. If a ends at (10, 10) and b starts at (13, 14),
    // the gaps are 3 and 4 and the result is 5.
    const float dx = std::max({0.0f, a.getMinX() - b.getMaxX(), b.getMinX() - a.getMaxX()});
    const float dy = std::max({0.0f, a.getMinY() - b.getMaxY(), b.getMinY() - a.getMaxY()});
    return std::hypot(dx, dy);
}

int KDTargetRectSprite::firstTargetHit(float reach) {
    eng::Rect action = _getActionRectWorld();
    int nearest = -1;
    float nearestGap = reach;
    for (int i = 0; i < getTargetCount(); ++i) {
        if (getTargetRect(i).intersectsRect(action)) {
            return i;
        }
        // A real overlap with a later target still wins over a near miss.
        if (reach > 0.0f) {
            const float gap = gapBetween(action, getTargetRect(i));
            // The first candidate may lie exactly at reach, but later ones must be strictly
            // nearer, so a tie goes to the lower index. With reach 20 and gaps of 20, 12 and 12,
            // index 1 wins.
            if (gap <= nearestGap && (nearest < 0 || gap < nearestGap)) {
                nearest = i;
                nearestGap = gap;
            }
        }
    }
    return nearest;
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
    reportMove(touch != nullptr ? touch->getDelta().length() : 0.0f, m_fMoveReach);
}

void KDTargetRectSprite::reportMove(float distance, float reach) {
    int hit = firstTargetHit(reach);
    if (hit >= 0) {
        int32_t now = KDUtil::currentMilliSecond();
        // During a touch the stored time advances only on a hit, so time spent outside goes to the
        // next target hit. A touch begun at 1000 ms with its first hit at 1200 adds 0.2 seconds.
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
        // Set after the reports, so getCurrentTarget still gives the previous target inside those
        // handlers.
        m_iCurrentTarget = hit;
    } else if (m_iCurrentTarget != -1) {
        int left = m_iCurrentTarget;
        // Cleared before the report, so this handler already sees -1.
        m_iCurrentTarget = -1;
        if (m_pTargetDelegate != nullptr) {
            m_pTargetDelegate->onItemDidMovedOutTarget(this, left);
        }
    }
}

bool KDTargetRectSprite::glideOntoNearTarget() {
    const float reach = m_fReleaseReach;
    // A tap is no drop: a tool lying near a target is not carried there by a touch.
    if (reach <= 0.0f || getMoveCount() == 0 || getParent() == nullptr ||
        m_pTargetDelegate == nullptr || firstTargetHit() >= 0) {
        return false;
    }
    const int near = firstTargetHit(reach);
    if (near < 0) {
        return false;
    }
    // Far enough into the target that the overlap survives rounding, never past its middle.
    const eng::Rect action = _getActionRectWorld();
    const eng::Rect target = getTargetRect(near);
    auto shiftOnto = [](float minA, float maxA, float minB, float maxB) {
        // A tool ending at 90 before a target from 100 to 160 shifts by 100 - 90 + 4 = 14 and ends
        // at 104. One starting at 170 shifts by 160 - 170 - 4 = -14. A target 6 wide takes an
        // inset of 3.
        const float inset = std::min(4.0f, (maxB - minB) / 2);
        if (maxA < minB) {
            return minB - maxA + inset;
        }
        if (minA > maxB) {
            return maxB - minA - inset;
        }
        return 0.0f;
    };
    const eng::Vec2 shift(
        shiftOnto(action.getMinX(), action.getMaxX(), target.getMinX(), target.getMaxX()),
        shiftOnto(action.getMinY(), action.getMaxY(), target.getMinY(), target.getMaxY()));
    const eng::Size& size = getContentSize();
    const eng::Vec2 centre =
        convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)) + shift;
    if (!getMovableRect().containsPoint(centre)) {
        return false;
    }
    eng::Node* parent = getParent();
    // The shift is in world units but the position is in the parent's, so they are added in world
    // space and converted back.
    setPosition(parent->convertToNodeSpace(parent->convertToWorldSpace(getPosition()) + shift));
    eng::log("KDTargetRectSprite: easy touch carried %s %.0f units onto target %d",
             getStillTexture().c_str(), static_cast<double>(shift.length()), near);
    // Carried there as a finger would have: the handlers hear it arrive, then the release.
    reportMove(shift.length(), 0.0f);
    return true;
}

void KDTargetRectSprite::reportEnd() {
    if (m_pTargetDelegate == nullptr) {
        return;
    }
    // No reach is passed, so a tool that counted as inside through m_fMoveReach ends in none of
    // the targets unless it really overlaps one. The handler's return value is not used, and
    // m_iCurrentTarget stays as it is.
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
    // Before the sprite's own end, so a glide back starts from the target.
    if (glideOntoNearTarget() && !getTouchable()) {
        return;  // its handler took the tool as it arrived, as on a move of the finger
    }
    KDSprite::onTouchEnded(touch, event);
    reportEnd();
}

void KDTargetRectSprite::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    // A loss of focus arrives here too, with a null touch. Unlike a normal end, a cancel carries
    // nothing onto a near target, and reportEnd runs even when the tool is not touchable.
    KDSprite::onTouchCancelled(touch, event);
    reportEnd();
}

}  // namespace kids
