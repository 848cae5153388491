/*
 * A sprite that hit-tests touches against its own outline and passes them on to a list of
 * delegates. Entering the scene registers a touch listener and leaving removes it, with
 * m_pTouchListener being non-null exactly while one is registered. A touch is tested for position
 * only when it begins; once claimed, its later phases reach the delegates wherever the finger
 * goes.
 */
#include "Classes/Depends/sprites/KDBaseSprite.h"

#include <algorithm>

namespace kids {

KDBaseSprite* KDBaseSprite::create(const std::string& fileName) {
    return eng::createWith(new KDBaseSprite(), &KDBaseSprite::initWithFile, fileName);
}

KDBaseSprite* KDBaseSprite::createWithFrameName(const std::string& frameName) {
    return eng::createWith(new KDBaseSprite(), &KDBaseSprite::initWithSpriteFrameName, frameName);
}

bool KDBaseSprite::initWithFile(const std::string& fileName) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(fileName);
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, eng::Rect(eng::Vec2::ZERO, texture->getContentSize()));
}

bool KDBaseSprite::initWithSpriteFrameName(const std::string& frameName) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        eng::logWarning("KDBaseSprite: no sprite frame named %s", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// A delegate already in the list is not added again, so it hears each touch phase once.
void KDBaseSprite::addKDTouchDelegate(KDSpriteTouchDelegate* delegate) {
    if (delegate == nullptr) {
        return;
    }
    if (std::find(m_vTouchDelegates.begin(), m_vTouchDelegates.end(), delegate) ==
        m_vTouchDelegates.end()) {
        m_vTouchDelegates.push_back(delegate);
    }
}

// The corners run around the rectangle in order and each is converted separately, so the outline
// follows the sprite's rotation and scale, and those of its parents.
Polygon KDBaseSprite::getPolygon() {
    const eng::Size size = getContentSize();
    Polygon polygon;
    polygon.addVec(convertToWorldSpace(eng::Vec2(0.0f, 0.0f)));
    polygon.addVec(convertToWorldSpace(eng::Vec2(size.width, 0.0f)));
    polygon.addVec(convertToWorldSpace(eng::Vec2(size.width, size.height)));
    polygon.addVec(convertToWorldSpace(eng::Vec2(0.0f, size.height)));
    return polygon;
}

// Returning false leaves the touch unclaimed, and this sprite then gets none of its later phases.
bool KDBaseSprite::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (!m_bTouchable || touch == nullptr) {
        return false;
    }
    if (!ptInPolygon(touch->getLocation(), getPolygon())) {
        return false;
    }
    // Copy: a delegate may add another delegate while being told.
    auto delegates = m_vTouchDelegates;
    for (auto* d : delegates) {
        d->itemTouchDidBegan(this, touch);
    }
    return true;
}

void KDBaseSprite::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    if (!m_bTouchable) {
        return;
    }
    auto delegates = m_vTouchDelegates;
    for (auto* d : delegates) {
        d->itemTouchDidMoved(this, touch);
    }
}

// Unlike the move handler, this one does not check m_bTouchable: a sprite switched off in
// mid-touch still reports the end, so delegates can finish what they started.
void KDBaseSprite::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    auto delegates = m_vTouchDelegates;
    for (auto* d : delegates) {
        d->itemTouchDidEnded(this, touch);
    }
}

void KDBaseSprite::onTouchCancelled(eng::Touch* touch, eng::Event* /*event*/) {
    auto delegates = m_vTouchDelegates;
    for (auto* d : delegates) {
        d->itemTouchDidCancel(this, touch);
    }
}

void KDBaseSprite::registerTouchEvent() {
    if (m_pTouchListener != nullptr) {
        return;
    }
    auto* listener = eng::EventListenerTouchOneByOne::createFor(this);
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
    m_pTouchListener = listener;
}

// Does nothing while no listener is registered, so calling it on a sprite outside the scene does
// not register one early.
void KDBaseSprite::releaseTouchInProgress() {
    if (m_pTouchListener == nullptr) {
        return;
    }
    // A fresh listener holds no claim; the old one forgets its touch when it is removed.
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pTouchListener);
    // Has to be cleared first, because registerTouchEvent returns at once when the pointer is set.
    m_pTouchListener = nullptr;
    registerTouchEvent();
}

void KDBaseSprite::onEnter() {
    eng::Sprite::onEnter();
    registerTouchEvent();
}

void KDBaseSprite::onExit() {
    if (m_pTouchListener != nullptr) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pTouchListener);
        m_pTouchListener = nullptr;
    }
    eng::Sprite::onExit();
}

}  // namespace kids
