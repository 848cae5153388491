/*
 * Turns the engine's touch events into the strokes of WriteNode. init builds the canvas, then
 * registers a listener whose handlers pass touch positions on to the base class. Between onEnter
 * and onExit, a lost-focus notification also ends a stroke in progress, keeping it as a cancelled
 * touch would.
 */
#include "Classes/draw/WriteTouchNode.h"

#include "Classes/Depends/sprites/KDSprite.h"

WriteTouchNode* WriteTouchNode::create(const eng::Size& size, float density) {
    return eng::createWith(new WriteTouchNode(), [&](WriteTouchNode* node) {
        node->m_fDensity = density;
        return node->init(size);
    });
}

bool WriteTouchNode::init(const eng::Size& size) {
    // A failed canvas stops here, before the listener exists, so no touch can reach a node without
    // its pictures.
    if (!WriteNode::init(size)) {
        return false;
    }
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    // A stroke cut off by the system is kept, not left for the next touch to continue.
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
    return true;
}

bool WriteTouchNode::touchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    WriteNode::touchBegan(touch->getLocation());
    // Claims each touch, wherever it lands and whichever pen is set; with swallowing on, listeners
    // behind this one do not get it.
    return true;
}

void WriteTouchNode::touchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    WriteNode::touchMoved(touch->getLocation(), touch->getPreviousLocation());
}

void WriteTouchNode::touchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    WriteNode::touchEnded(touch->getLocation());
}

void WriteTouchNode::touchCancelled(eng::Touch* touch, eng::Event* /*event*/) {
    WriteNode::touchCancelled(touch->getLocation());
}

void WriteTouchNode::onEnter() {
    WriteNode::onEnter();
    eng::NotificationCenter::getInstance()->addObserver(
        this,
        [this](eng::Ref*) {
            if (getDrawing()) {
                // The point does not matter, as the base class ignores it when a stroke ends.
                WriteNode::touchCancelled(m_lastStampPos);
            }
        },
        kids::KDSprite::kLoseFocusNotification, nullptr);
}

void WriteTouchNode::onExit() {
    // Pairs with onEnter, so the observer, which captures this, is registered only while the node
    // is entered.
    eng::NotificationCenter::getInstance()->removeObserver(this,
                                                           kids::KDSprite::kLoseFocusNotification);
    WriteNode::onExit();
}
