/*
 * Ties a swallowing touch listener to the time a layer spends in the running scene: onEnter()
 * registers it, onExit() removes it, and onTouchBegan() claims each touch offered. closeLayer()
 * ends that time by taking the cover out of its parent.
 */
#include "Classes/base/CoverLayer.h"

bool CoverLayer::init() {
    return LayerBase::init();
}

void CoverLayer::registTouchEvent() {
    if (m_pTouchListener != nullptr) {
        return;
    }
    m_pTouchListener = eng::EventListenerTouchOneByOne::createFor(this);  // swallows
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        m_pTouchListener, this);
}

void CoverLayer::closeLayer() {
    // Runs first, while the cover still has its parent.
    if (m_fCloseCallback) {
        m_fCloseCallback(this);
    }
    removeFromParent();
}

void CoverLayer::onEnter() {
    LayerBase::onEnter();
    registTouchEvent();
    // A finger already down on something beneath must not click it when it lifts.
    eng::Director::getInstance()->getEventDispatcher()->cancelAllTouches();
}

void CoverLayer::onExit() {
    LayerBase::onExit();
    if (m_pTouchListener != nullptr) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pTouchListener);
        // Cleared so that registTouchEvent() makes a new listener if the cover enters again.
        m_pTouchListener = nullptr;
    }
}

bool CoverLayer::onTouchBegan(eng::Touch*, eng::Event*) {
    return true;
}

void CoverLayer::onTouchMoved(eng::Touch*, eng::Event*) {}

void CoverLayer::onTouchEnded(eng::Touch*, eng::Event*) {}

void CoverLayer::onTouchCancelled(eng::Touch*, eng::Event*) {}
