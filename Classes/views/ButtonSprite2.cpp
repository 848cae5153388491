/*
 * Sorts a touch on a column item into tap, scroll or pull and reports taps and pulls to one
 * target. A touch begins with both gesture flags cleared; moves beyond the tap slop set one of
 * them, and the end of the touch picks the handler from them. During a pull the button hides
 * itself and swallows the touch, and both are undone at the end, unless the button was told to
 * stay hidden.
 */
#include "Classes/views/ButtonSprite2.h"

#include <cstdlib>

#include "engine/ui/UI.h"

ButtonSprite2* ButtonSprite2::create(const char* file) {
    // The constructor is protected, so the object is made here and handed over. The null check
    // comes first because a std::string cannot be built from a null pointer.
    return file != nullptr
               ? eng::createWith(new ButtonSprite2(), &ButtonSprite2::initWithFile, file)
               : nullptr;
}

bool ButtonSprite2::initWithFile(const std::string& file) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(file);
    if (texture == nullptr ||
        !initWithTexture(texture, eng::Rect(eng::Vec2::ZERO, texture->getContentSize()))) {
        return false;
    }
    m_pListener = eng::EventListenerTouchOneByOne::create();
    m_pListener->setSwallowTouches(false);
    m_pListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    m_pListener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    m_pListener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    m_pListener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        m_pListener, this);
    return true;
}

// Walks up through the ancestors; plain nodes and widgets that do not clip are passed over, and
// one clipping widget that misses the point is enough to refuse the touch.
bool ButtonSprite2::insideClippingParents(const eng::Vec2& worldPoint) const {
    for (eng::Node* n = getParent(); n != nullptr; n = n->getParent()) {
        auto* widget = dynamic_cast<eng::ui::Widget*>(n);
        if (widget != nullptr && widget->isClippingEnabled() && !widget->hitTest(worldPoint)) {
            return false;
        }
    }
    return true;
}

bool ButtonSprite2::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (!getIsAllowTouch() || touch == nullptr) {
        return false;
    }
    const eng::Vec2 location = touch->getLocation();
    // getBoundingBox is in the parent's coordinates, so the point has to be too.
    const eng::Vec2 inParent =
        getParent() != nullptr ? getParent()->convertToNodeSpace(location) : location;
    // A part of the column scrolled out of its window is not there to be touched.
    if (!getBoundingBox().containsPoint(inParent) || !insideClippingParents(location)) {
        return false;
    }
    m_bMoved = false;
    m_bScroll = false;
    m_beginLocation = location;
    m_latestLocation = location;
    return true;
}

void ButtonSprite2::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    if (touch == nullptr) {
        return;
    }
    m_latestLocation = touch->getLocation();
    // Measured from where the touch began, not from the last move. The cast drops the fraction, so
    // 9.9 units still count as 9 and remain a tap.
    const int dx = static_cast<int>(m_latestLocation.x - m_beginLocation.x);
    const int dy = static_cast<int>(m_latestLocation.y - m_beginLocation.y);
    if (std::abs(dx) <= kTapSlop && std::abs(dy) <= kTapSlop) {
        // Applies during a pull as well: back within the slop of the start no move is reported,
        // but m_bMoved stays set and the touch still ends as a pull.
        return;
    }
    if (!m_bMoved) {
        // A tie such as 10 and 10 counts as a pull. The scroll flag does not settle the gesture:
        // after dx 4, dy 12 a later dx 15, dy 12 still starts a pull.
        if (std::abs(dx) < std::abs(dy)) {
            m_bScroll = true;  // the column scrolls on its own listener
            return;
        }
        // A pull: from now on the column no longer hears this touch's moves.
        m_pListener->setSwallowTouches(true);
        m_bMoved = true;
        report(m_pfnClick, touch, true);
    } else {
        report(m_pfnMoved, touch, true);
    }
}

void ButtonSprite2::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    eng::RefPtr<ButtonSprite2> keep(this);
    // Done before the handler runs, so the handler has the last word on visibility.
    setVisible(getIsEndShow());
    m_pListener->setSwallowTouches(false);
    // The pull is tested first, since a touch that began as a scroll may carry both flags; a pure
    // scroll reports nothing.
    if (m_bMoved) {
        report(m_pfnEnded, touch, false);
    } else if (!m_bScroll) {
        report(m_pfnTouch, touch, false);
    }
}

void ButtonSprite2::report(Handler handler, eng::Touch* touch, bool hide) {
    if (m_pTarget == nullptr || handler == nullptr) {
        return;
    }
    // The listener may take the column, and this button with it, away.
    eng::RefPtr<ButtonSprite2> keep(this);
    if (hide) {
        setVisible(false);
    }
    // Handlers receive only the button, so they read the touch from its user object, which must be
    // set before the call.
    setUserObject(touch);
    (m_pTarget->*handler)(this);
}
